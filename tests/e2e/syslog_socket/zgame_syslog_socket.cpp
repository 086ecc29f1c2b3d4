// A test build of the door whose system-log lines go to the unix datagram socket named by
// ZGAME_TEST_SYSLOG_SOCKET, which the test reads, instead of the machine's own log. Built
// with the tests only.

#include <cstdlib>
#include <string>
#include <vector>

#include "session/program_run.h"

int main(int argc, char** argv) {
  ProgramStandIns standIns;
  if (const char* socket = std::getenv("ZGAME_TEST_SYSLOG_SOCKET")) standIns.systemLogSocket = socket;
  return RunProgram(std::vector<std::string>(argv + 1, argv + argc), standIns);
}
