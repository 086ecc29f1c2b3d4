/*
 * Takes a run from the command line to its exit code. RunProgram first deals with requests that
 * need no run, then enters the door directory, picks the mode and builds the platform, in that
 * order: the mode depends on files looked up in that directory, and the platform is built for the
 * mode. RunToExitCode then wraps start-up and turns the exceptions that end a run into an exit
 * code, a closing log line and, where it applies, a word to the caller. A directory that could not
 * be entered is carried along as a value and thrown there, so it is reported like other run-time
 * errors.
 */
#include "session/program_run.h"

#include <string>

#include "caller/message_hold.h"
#include "data/door_log.h"
#include "door.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "caller_line/serial_line_driver.h"
#include "host/standard_output.h"
#include "host/system_log.h"
#include "session/door_session.h"
#include "bbs/drop_file.h"
#include "session/logged_console.h"
#include "session/shared_directory_check.h"
#include "session/start_up.h"
#include "util/text.h"
#include "zgame_version.h"

namespace {

// Without ZGAME.CFG only a local session may reach the dialog; a remote caller (or a drop
// file that cannot be read, which start-up reports) keeps the line to himself.
bool MayBeRemoteCaller(const std::string& dropFile) {
  if (!DropFilePresent(dropFile)) return false;
  try {
    // Port 0 is a local session; any other port counts as a remote caller.
    return ReadDropFile(dropFile).commPort != 0;
  } catch (const RunTimeError&) {
    return true;
  }
}

// Compares capitals only, so callers pass the argument through UpperText first: /p becomes /P and
// asks for the draw run. An empty or unknown argument means the door.
RunMode ModeOfArgument(const std::string& upperMode) {
  if (upperMode == "/P") return RunMode::kDraw;
  if (upperMode == "/C") return RunMode::kConfigure;
  return RunMode::kDoor;
}

// Serves both the sysop's note and the closing log line, so the two read alike.
std::string RunTimeErrorText(const RunTimeError& error) {
  return "run-time error " + std::to_string(error.code) + ": " + error.detail;
}

// The error's number becomes the exit code: a drop file field that is not a number, error 106,
// ends the run with 106.
int ReportRunTimeError(Platform& platform, const RunTimeError& error) {
  platform.console.noteForSysop("zgame: " + RunTimeErrorText(error));
  return error.code;
}

// A reason the end did not give is the one its exit code stands for.
std::string ReasonOf(const ProgramEnd& end) {
  if (end.reason != nullptr) return end.reason;
  switch (end.code) {
    case exit_code::kNormal:
      return "done";
    case exit_code::kNoFossilDriver:
      return "no FOSSIL driver";
    case exit_code::kCarrierLost:
      return "carrier lost";
    case exit_code::kTimeLimit:
      return "time limit";
    case exit_code::kCtrlBreak:
      return "Ctrl-Break";
    // A lock timeout has no case of its own, so it is logged as "ended" unless the throw gave a
    // reason.
    default:
      return "ended";
  }
}

// Names the mode asked for, not the one RunModeFor settles on: a door run sent to the dialog for
// want of the configuration file is still logged as "door". Expects capitals, as ModeOfArgument
// does.
const char* LogModeOf(const std::string& upperMode) {
  if (upperMode == "/P") return "draw";
  if (upperMode == "/C") return "config";
  return "door";
}

}  // namespace

std::optional<int> AnswerWithoutRunning(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::kRun:
    // The shared directory check is not answered here because RunProgram must enter the door
    // directory first.
    case CommandLine::Action::kCheckShared:
      return std::nullopt;
    case CommandLine::Action::kHelp:
      WriteStandardOutput(UsageText());
      return exit_code::kNormal;
    case CommandLine::Action::kVersion:
      WriteStandardOutput(std::string("zgame ") + kZgameVersion + "\n");
      return exit_code::kNormal;
    case CommandLine::Action::kUsageError:
      break;
  }
  WriteStandardError(line.error + "\n" + UsageText());
  return kUsageErrorExitCode;
}

void EnterDoorDirectory(CommandLine& line) {
  if (line.directory.empty()) return;
  // Must come before the change of directory, while a relative name still points where the BBS
  // meant: from /bbs/node1, door32.sys becomes /bbs/node1/door32.sys. If the current directory
  // cannot be told, the name stays as given.
  if (!line.dropFile.empty() && line.dropFile.front() != '/') {
    const std::string here = CurrentDirectory();
    if (!here.empty()) line.dropFile = here + "/" + line.dropFile;
  }
  ChangeDirectory(line.directory);
}

RunMode RunModeFor(const CommandLine& line) {
  const RunMode byArgument = ModeOfArgument(UpperText(line.mode));
  // An explicit mode or an existing configuration file settles the matter without the drop file
  // being read.
  if (byArgument != RunMode::kDoor || FileExists(kConfigFile)) return byArgument;
  if (HandsOverCaller(line)) return RunMode::kDoor;
  return MayBeRemoteCaller(DropFileOf(line)) ? RunMode::kDoor : RunMode::kConfigure;
}

int RunToExitCode(Platform& platform, const CommandLine& line, const std::optional<RunTimeError>& startFailure) {
  // Wrapped before the Door is built, so that notes sent through door.platform reach the log too.
  LoggedConsole console(platform.console);
  Platform logged{platform.fossil, console, platform.clock, platform.random, platform.idler, platform.locks};
  StartDoorLog(platform.clock, line.node, LogModeOf(UpperText(line.mode)));
  if (startFailure) KeepDoorLogInSystemLog();
  Door door(logged);
  door.handOver = HandOver{DropFileOf(line), line.node, HandsOverCaller(line), line.remote};
  const bool doorMode = ModeOfArgument(UpperText(line.mode)) == RunMode::kDoor;
  // A caller the BBS handed over, or one whose session had begun, hears why he is back.
  const auto tellCaller = [&] {
    // Silent in draw and configuration runs, and once the main menu has been reached.
    if (doorMode && !door.inMainMenu && (door.handOver.fromBbs || door.lineOpen)) TellCallerUnavailable(door);
  };
  int code = 0;
  std::string reason;
  try {
    // Thrown inside the try so that the handler below reports it; StartUp is never called.
    if (startFailure) throw *startFailure;
    StartUp(door, line.mode);
  } catch (const ProgramEnd& end) {
    code = end.code;
    reason = ReasonOf(end);
    if (code == exit_code::kLockTimeout) {
      if (door.inMainMenu) {
        HoldMessage(door);  // the caller has been told the lottery is busy
      } else {
        tellCaller();
      }
    }
  } catch (const RunTimeError& error) {
    // Uses the plain platform, not the logged one: the same text goes into the closing log line,
    // and the wrapper would record it twice.
    code = ReportRunTimeError(platform, error);
    reason = RunTimeErrorText(error);
    tellCaller();
  }
  LogEvent("end: exit " + std::to_string(code) + ", " + reason);
  StopDoorLog();
  // Asked after the log is stopped, so the closing line counts too. With a start failure the log
  // is kept in the system log, so no complaint about the file is made.
  if (DoorLogFailed() && !startFailure) {
    platform.console.noteForSysop(std::string("zgame: could not write ") + kDoorLogFile);
  }
  return code;
}

int RunProgram(const std::vector<std::string>& arguments, const ProgramStandIns& standIns) {
  CommandLine line = ParseCommandLine(arguments);
  if (const std::optional<int> answer = AnswerWithoutRunning(line)) return *answer;
  std::optional<RunTimeError> noDirectory;
  try {
    EnterDoorDirectory(line);
  } catch (const RunTimeError& error) {
    // Kept for later because no platform exists yet to report it through.
    noDirectory = error;
  }
  // With a directory that could not be entered, the check is skipped and the run goes on to
  // RunToExitCode, which reports the failure.
  if (line.action == CommandLine::Action::kCheckShared && !noDirectory) {
    const std::string here = CurrentDirectory();
    return CheckSharedDirectory(here.empty() ? line.directory : here);
  }
  // Outside the door directory nothing is read, not even ZGAME.CFG.
  const RunMode mode = noDirectory ? ModeOfArgument(UpperText(line.mode)) : RunModeFor(line);
  RealPlatform real(mode, standIns.outputStallLimitMs.value_or(SerialLineDriver::kOutputStallLimitMs));
  Platform& machine = real.platform();
  Platform platform{machine.fossil, machine.console, machine.clock,
                    standIns.random != nullptr ? *standIns.random : machine.random, machine.idler,
                    standIns.locks != nullptr ? *standIns.locks : machine.locks};
  if (!standIns.systemLogSocket.empty()) SendSystemLogTo(standIns.systemLogSocket);
  const int code = RunToExitCode(platform, line, noDirectory);
  real.finish();
  return code;
}
