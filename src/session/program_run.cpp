#include "session/program_run.h"

#include <string>

#include "data/door_log.h"
#include "data/lottery_files.h"
#include "door.h"
#include "platform/program_end.h"
#include "session/start_up.h"
#include "util/text.h"

RunMode RunModeFor(std::string_view firstArgument) {
  const std::string upper = UpperText(firstArgument);
  if (upper == "/P") return RunMode::kDraw;
  if (upper == "/C" || !FileExists(kConfigFile)) return RunMode::kConfigure;
  return RunMode::kDoor;
}

namespace {

const char* LogModeName(RunMode mode) {
  switch (mode) {
    case RunMode::kDraw: return "draw";
    case RunMode::kConfigure: return "config";
    case RunMode::kDoor: break;
  }
  return "door";
}

// The log is this run's only while it runs: its clock goes with the platform.
struct DoorLogForRun {
  DoorLogForRun(Clock& clock, std::string_view firstArgument) {
    StartDoorLog(clock, 0, LogModeName(RunModeFor(firstArgument)));
  }
  ~DoorLogForRun() { StopDoorLog(); }
};

}  // namespace

int RunToExitCode(Platform& platform, std::string_view firstArgument) {
  DoorLogForRun log(platform.clock, firstArgument);
  Door door(platform);
  try {
    StartUp(door, firstArgument);
  } catch (const ProgramEnd& end) {
    // An end the key wait could not see coming (the line gave up) leaves the sysop its cause.
    if (end.reason != nullptr) LogEvent("session end: exit " + std::to_string(end.code) + ", " + end.reason);
    return end.code;
  } catch (const RunTimeError& error) {
    platform.console.noteForSysop("zgame: run-time error " + std::to_string(error.code) + ": " + error.detail);
    return error.code;
  }
}
