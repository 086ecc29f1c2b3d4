#include "caller/key_wait.h"

#include <algorithm>
#include <string>

#include "caller/door_output.h"
#include "caller/fossil.h"
#include "caller/status_line.h"
#include "caller/caller.h"
#include "machine/pc_scan_codes.h"
#include "machine/program_end.h"
#include "util/text.h"

namespace {

constexpr int16_t kIdleWarningMinutes = 3;
constexpr int16_t kIdleLimitMinutes = 3;  // more than this ends the session
constexpr int16_t kMostMinutes = 30000;
constexpr int kFarewellPauseMs = 3000;


[[noreturn]] void EndWithFarewell(Caller& caller, std::string_view farewell, const char* reason) {
  SendLine(caller, "");
  SendLine(caller, farewell);
  caller.platform.clock.pause(kFarewellPauseMs);
  throw ProgramEnd{exit_code::kTimeLimit, reason};
}

// The sysop's extended keys; true when the wait ends with the key.
bool ActOnSysopKey(Caller& caller, uint8_t scanCode) {
  SessionState& session = caller.session;
  switch (static_cast<uint8_t>(UpperChar(static_cast<char>(scanCode)))) {
    case scan_code::kAltC:
      return true;
    case scan_code::kAltH:
      // A modem that keeps the line at least shows the caller what was tried.
      if (!HangUp(caller.platform, session.commPort)) SendText(caller, "+++ATH0");
      return false;
    case scan_code::kUp:  // and Alt-F1 (68h), which upper-cases to it
      session.minutesLeft = static_cast<int16_t>(std::min(session.minutesLeft + 1, int{kMostMinutes}));
      DrawStatusLine(caller);
      return false;
    case scan_code::kDown:  // and Alt-F9 (70h), which upper-cases to it
      session.minutesLeft = static_cast<int16_t>(std::max(session.minutesLeft - 1, 0));
      DrawStatusLine(caller);
      return false;
    default:
      return false;
  }
}

void EndWhenCarrierLost(Caller& caller) {
  const uint8_t port = caller.session.commPort;
  if (!FossilCarrier(caller.platform, port) && port != 0) {
    SendLine(caller, "\x1b[33;1mCARRIER LOST!\x1b[0m");
    throw ProgramEnd{exit_code::kCarrierLost, "carrier lost"};
  }
}

// One pass of the wait; true when it delivered a key.
bool WaitPass(Caller& caller) {
  Platform& platform = caller.platform;
  SessionState& session = caller.session;
  const uint8_t port = session.commPort;
  bool delivered = false;

  MinuteTick(caller);

  EndWhenCarrierLost(caller);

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
      delivered = ActOnSysopKey(caller, session.lastKey);
    }
  }
  return delivered;
}

// The time limit comes at the minute change that leaves less than one minute.
Deadline TimeLimitDeadline(Caller& caller) {
  const int64_t laterMinutes = std::max(caller.session.minutesLeft - 1, 0);
  return Deadline{NextMinuteDeadline(caller.platform.clock).milliseconds + laterMinutes * 60000};
}

}  // namespace

void WaitKey(Caller& caller) {
  caller.session.keyFromLocalKeyboard = false;
  caller.session.lastKey = 0;
  while (!WaitPass(caller)) caller.platform.idle(NextMinuteDeadline(caller.platform.clock));
  // The screen that follows may wait on a caller who does not read: the time limit holds
  // there too.
  caller.platform.fossil.sessionEndsBy(TimeLimitDeadline(caller));
}

void WatchSessionWithoutKeys(Caller& caller) {
  MinuteTick(caller);
  EndWhenCarrierLost(caller);
  LocalConsole& console = caller.platform.console;
  if (console.keyPressed() && console.readKey() == 0) ActOnSysopKey(caller, console.readKey());
}

// The session clock runs by changes of the clock's minute, seen only while waiting.
void MinuteTick(Caller& caller) {
  SessionState& session = caller.session;
  const int minute = caller.platform.clock.now().minute;
  if (minute == session.lastClockMinute) return;

  ++session.idleMinutes;
  if (session.idleMinutes > kIdleLimitMinutes) EndWithFarewell(caller, "\x1b[33;1mKeyboard TimeOut!\x1b[0m\a", "idle");
  if (session.idleMinutes >= kIdleWarningMinutes) {
    SendLine(caller, "");
    SendText(caller, "\x1b[36;1mWarning! \x1b[31mInactivity TimeOut in 1 minute!\x1b[0m");
  }

  session.minutesLeft = static_cast<int16_t>(session.minutesLeft - 1);
  session.lastClockMinute = static_cast<uint16_t>(minute);
  DrawStatusLine(caller);
  if (session.minutesLeft < 1) EndWithFarewell(caller, "\x1b[33;1mTIME LIMIT!\x1b[0m\a", "time limit");
}

// A remote key is already on the local screen (the wait echoed it): only the line end is
// still missing there.
void EchoKey(Caller& caller) {
  const std::string key(1, LowerChar(static_cast<char>(caller.session.lastKey)));
  if (caller.session.keyFromLocalKeyboard) {
    SendLine(caller, key);
  } else {
    SendRemoteLine(caller.platform, caller.session.commPort, key);
    caller.platform.console.writeLineEnd();
  }
}

// The echo is lower case; the text keeps the case as typed.
std::string ReadLine(Caller& caller, int16_t maximumLength) {
  SessionState& session = caller.session;
  std::string text;
  do {
    WaitKey(caller);
    const uint8_t key = session.lastKey;
    if (key == key_code::kBackspace) {
      if (!text.empty()) {
        SendText(caller, "\b \b");
        text.pop_back();
      }
    } else if (key != key_code::kEnter && static_cast<int>(text.size()) < maximumLength) {
      const std::string echo(1, LowerChar(static_cast<char>(key)));
      if (session.keyFromLocalKeyboard) {
        SendText(caller, echo);
      } else {
        SendRemoteText(caller.platform, session.commPort, echo);
        caller.platform.console.writeLineEnd();
      }
      text = Clip(text + static_cast<char>(key));
    }
  } while (session.lastKey != key_code::kEnter);
  SendLine(caller, "\x1b[0m");
  return text;
}

void PressEnter(Caller& caller) {
  SendText(caller, "\x1b[37;1mPress ENTER to continue...\x1b[0m");
  do {
    WaitKey(caller);
  } while (caller.session.lastKey != key_code::kEnter);
  SendLine(caller.platform, caller.session.commPort, true, "");
}
