// Process entry: builds the real platform, runs start-up, turns an end into an exit code.

#include <string>

#include "platform/real_platform.h"
#include "session/program_run.h"

int main(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "";
  RealPlatform real(RunModeFor(argument));
  const int code = RunToExitCode(real.platform(), argument);
  real.finish();
  return code;
}
