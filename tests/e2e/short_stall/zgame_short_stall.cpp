// A test build of the door that gives up output a caller does not read after
// ZGAME_TEST_OUTPUT_STALL_MS (set at compile time) instead of the idle limit, so a stalled
// reader can be shown ending the session in seconds. Built with the tests only.

#include <string>
#include <vector>

#include "session/program_run.h"

int main(int argc, char** argv) {
  ProgramStandIns standIns;
  standIns.outputStallLimitMs = ZGAME_TEST_OUTPUT_STALL_MS;
  return RunProgram(std::vector<std::string>(argv + 1, argv + argc), standIns);
}
