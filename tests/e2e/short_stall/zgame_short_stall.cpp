// A test build of the door that gives up output a caller does not read after
// ZGAME_TEST_OUTPUT_STALL_MS (set at compile time) instead of the idle limit, so a stalled
// reader can be shown ending the session in seconds. Built with the tests only.

#include <string>

#include "platform/real_platform.h"
#include "session/program_run.h"

int main(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "";
  RealPlatform real(RunModeFor(argument), ZGAME_TEST_OUTPUT_STALL_MS);
  const int code = RunToExitCode(real.platform(), argument);
  real.finish();
  return code;
}
