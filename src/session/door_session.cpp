#include "session/door_session.h"

#include <string>

#include "caller/door_output.h"
#include "caller/fossil.h"
#include "caller/message_hold.h"
#include "caller/sysop_ending.h"
#include "data/door_log.h"
#include "door.h"
#include "machine/program_end.h"
#include "session/account_binding.h"
#include "bbs/drop_file.h"
#include "session/main_menu.h"

namespace {

// Without the drop file there is no caller to serve; the BBS gets a normal return. The port
// is not known yet, so the line goes to the local console only.
void RequireDropFile(Door& door) {
  if (DropFilePresent(door.handOver.dropFile)) return;
  EndRunForSysop(door.platform, "Error.  " + door.handOver.dropFile + " is missing!", exit_code::kNormal,
                 "drop file missing");
}

// A drop file the BBS did not write whole names no caller: refused as a missing one is,
// naming the line it lacks.
void RequireWholeDropFile(Door& door, const DropFile& drop) {
  if (drop.lackedLine == 0) return;
  EndRunForSysop(door.platform,
                 "Error.  " + door.handOver.dropFile + " lacks line " + std::to_string(drop.lackedLine) + " (" +
                     drop.lackedField + ")!",
                 exit_code::kNormal, "drop file short");
}

void TakeOverCaller(Door& door, const DropFile& drop) {
  SessionState& session = door.session;
  // Any port but 0 serves the caller on the line; which one the drop file named is the log's.
  session.commPort = drop.commPort == 0 && door.handOver.remote ? 1 : drop.commPort;
  session.callerName = drop.callerName;
  session.ansi = drop.ansi;
  session.securityLevel = drop.securityLevel;
  session.minutesLeft = drop.minutesLeft;
}

// A telnet caller on the socket DOOR32.SYS names, where the BBS hands the standard streams
// nothing live; the driver decides.
void TakeHandedLine(Door& door, const DropFile& drop) {
  if (drop.commType == 2 && drop.handle >= 0 && door.session.commPort != 0) {
    door.handedLine = door.platform.fossil.takeHandedLine(drop.handle);
  }
}

// A DOOR32.SYS names its node; the command line's node comes first.
void LogNodeOf(const Door& door, const DropFile& drop) {
  if (door.handOver.node == 0 && drop.node > 0) SetDoorLogNode(drop.node);
}

// The caller's line as the drop file gives it, and where the door serves it.
std::string LineOf(const Door& door, const DropFile& drop) {
  std::string line;
  switch (drop.commType) {
    case -1:  // DORINFO and DOOR.SYS give a port
      line = drop.commPort == 0 ? "local" : "serial COM" + std::to_string(drop.commPort);
      break;
    case 0:
      line = "local";
      break;
    case 1:
      line = "serial";
      break;
    case 2:
      line = "telnet";
      break;
    default:
      line = "comm type " + std::to_string(drop.commType);
      break;
  }
  if (door.handedLine) line += " on socket " + std::to_string(drop.handle);
  if (drop.commPort == 0 && door.handOver.remote) line += ", on the standard streams by --remote";
  return line;
}

void LogSessionStart(const Door& door, const DropFile& drop) {
  LogNodeOf(door, drop);
  const SessionState& session = door.session;
  LogEvent("session start: " + session.callerName + ", " + std::to_string(session.minutesLeft) + " minutes, " +
           LineOf(door, drop));
}

// The line keeps the speed and format the BBS set: speed 0 leaves it alone.
void OpenPort(Door& door) {
  const uint8_t port = door.session.commPort;
  FossilInit(door.platform, port);
  FossilSetParams(door.platform, port, 0, 8, 'N', 1);
  door.lineOpen = true;
}

constexpr const char* kNotSetUp = "Error.  ZGAME.CFG is missing: run zgame /C in the door directory.";

void ShowLoading(Door& door) {
  SendText(door, "\x1b[37;1mLoading\x1b[5m...\x1b[0m");
  door.platform.clock.pause(1000);
  SendLine(door, "");
}

}  // namespace

void DoorSession(Door& door) {
  door.session.lastClockMinute = static_cast<uint16_t>(door.platform.clock.now().minute);
  RequireDropFile(door);
  const DropFile drop = ReadDropFile(door.handOver.dropFile);
  RequireWholeDropFile(door, drop);
  TakeOverCaller(door, drop);
  TakeHandedLine(door, drop);
  LogSessionStart(door, drop);
  OpenPort(door);
  ShowBanner(door);
  ShowLoading(door);
  BindAccount(door);
  door.inMainMenu = true;
  MainMenu(door);
  ReturnToBbs(door);
}

namespace {

[[noreturn]] void TurnAwayUnconfigured(Door& door, const DropFile& drop) {
  TakeOverCaller(door, drop);
  TakeHandedLine(door, drop);
  LogNodeOf(door, drop);
  OpenPort(door);
  SendLine(door, "\x1b[31;1mThis door is not set up yet.  Returning to the BBS...\x1b[0m");
  HoldMessage(door);
  door.platform.noteForSysop(kNotSetUp);
  throw ProgramEnd{exit_code::kNormal, "not set up"};
}

}  // namespace

void SendRemoteCallerBack(Door& door) {
  if (!DropFilePresent(door.handOver.dropFile)) return;
  const DropFile drop = ReadDropFile(door.handOver.dropFile);
  if ((drop.commPort == 0 && !door.handOver.remote) || drop.lackedLine > 0) return;
  TurnAwayUnconfigured(door, drop);
}

void RefuseUnconfigured(Door& door) {
  // Without a drop file there is no line to tell: the sysop's note alone.
  if (DropFilePresent(door.handOver.dropFile)) {
    const DropFile drop = ReadDropFile(door.handOver.dropFile);
    if (drop.lackedLine == 0) TurnAwayUnconfigured(door, drop);
  }
  door.platform.noteForSysop(kNotSetUp);
  throw ProgramEnd{exit_code::kNormal, "not set up"};
}

void TellCallerUnavailable(Door& door) {
  try {
    if (!door.lineOpen) {
      // The run failed before the session read the drop file: it is read now, for the line.
      if (!DropFilePresent(door.handOver.dropFile)) return;
      const DropFile drop = ReadDropFile(door.handOver.dropFile);
      if (drop.lackedLine > 0) return;
      TakeOverCaller(door, drop);
      TakeHandedLine(door, drop);
      LogNodeOf(door, drop);
      OpenPort(door);
    }
    SendLine(door,
             "\x1b[31;1mThe lottery is not available now; the sysop has been told.  Returning to the BBS...\x1b[0m");
    HoldMessage(door);
  } catch (const RunTimeError&) {
    // A drop file that cannot be read names no line to tell.
  } catch (const ProgramEnd&) {
    // No driver for the line, or Ctrl-Break: the run ends as it was ending.
  }
}

void ShowBanner(Door& door) {
  ClearScreen(door);
  SendLine(door, "\x1b[36;1mDAZIZevude v1.0 - DADADadur Lottery Games");
  SendLine(door, std::string("\x1b[31;1m") + kCreditText);
  SendLine(door, "\x1b[0m");
  SendLine(door, "\x1b[36mFor use with Online DADADadur v2.7 & v3.4a/3.4b");
  SendLine(door, "");
}

void ReturnToBbs(Door& door, const char* reason) {
  ShowBanner(door);
  SendText(door, "\x1b[31;1mReturning to the BBS\x1b[5m...\x1b[0m");
  door.platform.clock.pause(750);
  SendLine(door, "");
  throw ProgramEnd{exit_code::kNormal, reason};
}
