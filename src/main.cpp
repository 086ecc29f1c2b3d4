// Process entry: builds the real platform, runs start-up, turns an end into an exit code.

#include <string>

#include "door.h"
#include "platform/program_end.h"
#include "platform/real_platform.h"
#include "session/start_up.h"
#include "util/text.h"

namespace {

// The console must know before start-up whether stdout belongs to the sysop (draw run,
// dialog) or may be the caller's line (door); this mirrors start-up's own mode choice.
RunMode ModeFor(const std::string& argument) {
  const std::string upper = UpperText(argument);
  if (upper == "/P") return RunMode::kDraw;
  if (upper == "/C" || !FileExists("ZGAME.CFG")) return RunMode::kConfigure;
  return RunMode::kDoor;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "";
  RealPlatform real(ModeFor(argument));
  Door door(real.platform());
  int code = exit_code::kNormal;
  try {
    StartUp(door, argument);
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const RunTimeError& error) {
    code = error.code;
    real.platform().console.noteForSysop("zgame: run-time error " + std::to_string(error.code) + ": " + error.detail);
  }
  real.finish();
  return code;
}
