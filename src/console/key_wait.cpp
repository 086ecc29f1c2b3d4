#include "console/key_wait.h"

#include <algorithm>
#include <string>

#include "console/door_output.h"
#include "console/fossil.h"
#include "console/status_line.h"
#include "door.h"
#include "platform/pc_scan_codes.h"
#include "platform/program_end.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

constexpr int16_t kIdleWarningMinutes = 3;
constexpr int16_t kIdleLimitMinutes = 3;  // more than this ends the session
constexpr int16_t kMostMinutes = 30000;
constexpr int kFarewellPauseMs = 3000;


[[noreturn]] void EndWithFarewell(Door& door, std::string_view farewell, const char* reason) {
  SendLine(door, "");
  SendLine(door, farewell);
  door.platform.clock.pause(kFarewellPauseMs);
  throw ProgramEnd{exit_code::kTimeLimit, reason};
}

// The sysop's extended keys; true when the wait ends with the key.
bool ActOnSysopKey(Door& door, uint8_t scanCode) {
  SessionState& session = door.session;
  switch (static_cast<uint8_t>(UpperChar(static_cast<char>(scanCode)))) {
    case scan_code::kAltC:
      return true;
    case scan_code::kAltH:
      // A modem that keeps the line at least shows the caller what was tried.
      if (!HangUp(door.platform, session.commPort)) SendText(door, "+++ATH0");
      return false;
    case scan_code::kUp:  // and Alt-F1 (68h), which upper-cases to it
      session.minutesLeft = static_cast<int16_t>(std::min(session.minutesLeft + 1, int{kMostMinutes}));
      DrawStatusLine(door);
      return false;
    case scan_code::kDown:  // and Alt-F9 (70h), which upper-cases to it
      session.minutesLeft = static_cast<int16_t>(std::max(session.minutesLeft - 1, 0));
      DrawStatusLine(door);
      return false;
    default:
      return false;
  }
}

// One pass of the wait; true when it delivered a key.
bool WaitPass(Door& door) {
  Platform& platform = door.platform;
  SessionState& session = door.session;
  const uint8_t port = session.commPort;
  bool delivered = false;

  MinuteTick(door);

  if (!FossilCarrier(platform, port) && port != 0) {
    SendLine(door, "\x1b[33;1mCARRIER LOST!\x1b[0m");
    throw ProgramEnd{exit_code::kCarrierLost, "carrier lost"};
  }

  if (FossilCharReady(platform, port) && port != 0) {
    session.lastKey = FossilReceiveChar(platform, port);
    WriteLocalAnsiChar(platform, session.lastKey);
    session.idleMinutes = 0;
    delivered = true;
  }

  // A local key takes the place of a remote one that came in the same pass.
  LocalConsole& console = platform.console;
  if (console.keyPressed()) {
    if (port == 0) session.idleMinutes = 0;
    session.lastKey = console.readKey();
    session.keyFromLocalKeyboard = true;
    delivered = true;
    if (session.lastKey == 0) {
      session.lastKey = console.readKey();
      session.keyFromLocalKeyboard = false;
      delivered = ActOnSysopKey(door, session.lastKey);
    }
  }
  return delivered;
}

// The time limit comes at the minute change that leaves less than one minute.
Deadline TimeLimitDeadline(Door& door) {
  const int64_t laterMinutes = std::max(door.session.minutesLeft - 1, 0);
  return Deadline{NextMinuteDeadline(door.platform.clock).milliseconds + laterMinutes * 60000};
}

}  // namespace

void WaitKey(Door& door) {
  door.session.keyFromLocalKeyboard = false;
  door.session.lastKey = 0;
  while (!WaitPass(door)) door.platform.idle(NextMinuteDeadline(door.platform.clock));
  // The screen that follows may wait on a caller who does not read: the time limit holds
  // there too.
  door.platform.fossil.sessionEndsBy(TimeLimitDeadline(door));
}

// The session clock runs by changes of the clock's minute, seen only while waiting.
void MinuteTick(Door& door) {
  SessionState& session = door.session;
  const int minute = door.platform.clock.now().minute;
  if (minute == session.lastClockMinute) return;

  ++session.idleMinutes;
  if (session.idleMinutes > kIdleLimitMinutes) EndWithFarewell(door, "\x1b[33;1mKeyboard TimeOut!\x1b[0m\a", "idle");
  if (session.idleMinutes >= kIdleWarningMinutes) {
    SendLine(door, "");
    SendText(door, "\x1b[36;1mWarning! \x1b[31mInactivity TimeOut in 1 minute!\x1b[0m");
  }

  session.minutesLeft = static_cast<int16_t>(session.minutesLeft - 1);
  session.lastClockMinute = static_cast<uint16_t>(minute);
  session.minutesLeftText = Clip(Trim(DecimalText(session.minutesLeft)), 5);
  DrawStatusLine(door);
  if (session.minutesLeft < 1) EndWithFarewell(door, "\x1b[33;1mTIME LIMIT!\x1b[0m\a", "time limit");
}

// A remote key is already on the local screen (the wait echoed it): only the line end is
// still missing there.
void EchoKey(Door& door) {
  const std::string key(1, LowerChar(static_cast<char>(door.session.lastKey)));
  if (door.session.keyFromLocalKeyboard) {
    SendLine(door, key);
  } else {
    SendRemoteLine(door.platform, door.session.commPort, key);
    door.platform.console.writeLineEnd();
  }
}

// The echo is lower case; the text keeps the case as typed.
std::string ReadLine(Door& door, int16_t maximumLength) {
  SessionState& session = door.session;
  std::string text;
  do {
    WaitKey(door);
    const uint8_t key = session.lastKey;
    if (key == key_code::kBackspace) {
      if (!text.empty()) {
        SendText(door, "\b \b");
        text.pop_back();
      }
    } else if (key != key_code::kEnter && static_cast<int>(text.size()) < maximumLength) {
      const std::string echo(1, LowerChar(static_cast<char>(key)));
      if (session.keyFromLocalKeyboard) {
        SendText(door, echo);
      } else {
        SendRemoteText(door.platform, session.commPort, echo);
        door.platform.console.writeLineEnd();
      }
      text = Clip(text + static_cast<char>(key));
    }
  } while (session.lastKey != key_code::kEnter);
  SendLine(door, "\x1b[0m");
  return text;
}

void PressEnter(Door& door) {
  SendText(door, "\x1b[37;1mPress ENTER to continue...\x1b[0m");
  do {
    WaitKey(door);
  } while (door.session.lastKey != key_code::kEnter);
  SendLine(door.platform, door.session.commPort, true, "");
}
