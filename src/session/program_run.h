#pragma once
// One run of the program, from the command line to the exit code; shared by zgame and its
// test build.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/platform.h"
#include "real_machine/real_platform.h"
#include "bbs/command_line.h"

// For --help, --version and a usage error: writes the answer and gives its exit code, with
// no file touched. Empty for a run.
std::optional<int> AnswerWithoutRunning(const CommandLine& line);

// Makes --dir the current directory, so every data file is found there; a relative
// --dropfile is made absolute first and still names the file the BBS wrote. A directory
// that cannot be entered is a run-time error.
void EnterDoorDirectory(CommandLine& line);

// What a test build of the program puts in place of the real machine's own.
struct ProgramStandIns {
  Random* random = nullptr;  // scripted draws instead of the machine's random source
  std::optional<int64_t> outputStallLimitMs;  // a shorter wait on a caller who does not read
  FileLocks* locks = nullptr;  // file locks between nodes that hold nothing
  std::string systemLogSocket;  // the system log's lines to this unix datagram socket
};

// Runs start-up in the current directory on `machine`, with `standIns` in place of its own,
// and returns the exit code its end calls for; every note for the sysop is also in the door
// log. A run-time error also leaves its one-line report with the sysop, and a caller handed
// over hears that the lottery is not available now. `startFailure`: the door directory could
// not be entered; the run ends with it at once, its log in the system log.
int RunToExitCode(Platform& machine, const CommandLine& line,
                  const std::optional<RunTimeError>& startFailure = std::nullopt,
                  const ProgramStandIns& standIns = {});

// The whole program on the real machine.
int RunProgram(const std::vector<std::string>& arguments, const ProgramStandIns& standIns = {});
