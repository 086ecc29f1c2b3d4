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
#include "session/run_choice.h"
#include "session/shared_directory_check.h"
#include "session/start_up.h"
#include "zgame_version.h"

namespace {

std::string RunTimeErrorText(const RunTimeError& error) {
  return "run-time error " + std::to_string(error.code) + ": " + error.detail;
}

int ReportRunTimeError(Platform& platform, const RunTimeError& error) {
  platform.noteForSysop("zgame: " + RunTimeErrorText(error));
  return error.code;
}

// Every note of the run also in the door log, so that it reaches the sysop even where
// standard error is the caller's line and is kept from it.
class NotesAlsoLogged : public SysopNotes {
 public:
  explicit NotesAlsoLogged(SysopNotes& notes) : notes_(notes) {}
  void note(std::string_view line) override {
    notes_.note(line);
    LogEvent("note: " + std::string(line));
  }

 private:
  SysopNotes& notes_;
};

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
    default:
      return "ended";
  }
}

}  // namespace

std::optional<int> AnswerWithoutRunning(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::kRun:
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
  if (!line.dropFile.empty() && line.dropFile.front() != '/') {
    const std::string here = CurrentDirectory();
    if (!here.empty()) line.dropFile = here + "/" + line.dropFile;
  }
  ChangeDirectory(line.directory);
}

int RunToExitCode(Platform& machine, const CommandLine& line, const std::optional<RunTimeError>& startFailure,
                  const ProgramStandIns& standIns) {
  NotesAlsoLogged notes(machine.notes);
  Platform platform{machine.fossil,
                    machine.console,
                    machine.clock,
                    standIns.random != nullptr ? *standIns.random : machine.random,
                    machine.idler,
                    notes,
                    standIns.locks != nullptr ? *standIns.locks : machine.locks,
                    machine.lockPatience};
  StartDoorLog(platform.clock, line.node, RunModeName(AskedRunMode(line.mode)));
  if (startFailure) KeepDoorLogInSystemLog();
  Door door(platform);
  door.handOver = HandOver{DropFileOf(line), line.node, HandsOverCaller(line), line.remote};
  const bool doorMode = AskedRunMode(line.mode) == RunMode::kDoor;
  // A caller the BBS handed over, or one whose session had begun, hears why he is back.
  const auto tellCaller = [&] {
    if (doorMode && !door.inMainMenu && (door.handOver.fromBbs || door.lineOpen)) TellCallerUnavailable(door);
  };
  int code = 0;
  std::string reason;
  try {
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
    code = ReportRunTimeError(machine, error);  // not a note in the log: its end line names the error
    reason = RunTimeErrorText(error);
    tellCaller();
  }
  LogEvent("end: exit " + std::to_string(code) + ", " + reason);
  StopDoorLog();
  if (DoorLogFailed() && !startFailure) {
    machine.noteForSysop(std::string("zgame: could not write ") + kDoorLogFile);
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
    noDirectory = error;
  }
  if (line.action == CommandLine::Action::kCheckShared && !noDirectory) {
    const std::string here = CurrentDirectory();
    return CheckSharedDirectory(here.empty() ? line.directory : here);
  }
  // Outside the door directory nothing is read, not even ZGAME.CFG.
  const RunMode mode = noDirectory ? AskedRunMode(line.mode) : RunModeFor(line);
  RealPlatform real(mode, standIns.outputStallLimitMs.value_or(SerialLineDriver::kOutputStallLimitMs));
  if (!standIns.systemLogSocket.empty()) SendSystemLogTo(standIns.systemLogSocket);
  const int code = RunToExitCode(real.platform(), line, noDirectory, standIns);
  real.finish();
  return code;
}
