#include "session/program_run.h"

#include <string>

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

int RunToExitCode(Platform& platform, std::string_view firstArgument) {
  Door door(platform);
  try {
    StartUp(door, firstArgument);
  } catch (const ProgramEnd& end) {
    return end.code;
  } catch (const RunTimeError& error) {
    platform.console.noteForSysop("zgame: run-time error " + std::to_string(error.code) + ": " + error.detail);
    return error.code;
  }
}
