/*
 * Settles a run's mode by asking three things in turn: the first argument, whether the
 * configuration file exists, and whether a caller may be on the line. RunModeFor stops at the
 * first answer that decides, so the drop file is read only for an unconfigured door run that
 * HandsOverCaller does not claim.
 */
#include "session/run_choice.h"

#include <string>

#include "bbs/drop_file.h"
#include "data/door_files.h"
#include "machine/program_end.h"
#include "util/text.h"

namespace {

bool MayBeRemoteCaller(const std::string& dropFile) {
  if (!DropFilePresent(dropFile)) return false;
  try {
    return ReadDropFile(dropFile).commPort != 0;
  } catch (const RunTimeError&) {
    // In doubt the caller counts as remote, which keeps him out of the configuration dialog.
    return true;
  }
}

}  // namespace

RunMode AskedRunMode(std::string_view firstArgument) {
  const std::string mode = UpperText(firstArgument);
  if (mode == "/P") return RunMode::kDraw;
  if (mode == "/C") return RunMode::kConfigure;
  return RunMode::kDoor;
}

const char* RunModeName(RunMode mode) {
  switch (mode) {
    case RunMode::kDraw:
      return "draw";
    case RunMode::kConfigure:
      return "config";
    case RunMode::kDoor:
      break;
  }
  return "door";
}

RunMode RunModeFor(const CommandLine& line) {
  const RunMode asked = AskedRunMode(line.mode);
  if (asked != RunMode::kDoor || FileExists(kConfigFile)) return asked;
  if (HandsOverCaller(line)) return RunMode::kDoor;
  return MayBeRemoteCaller(DropFileOf(line)) ? RunMode::kDoor : RunMode::kConfigure;
}
