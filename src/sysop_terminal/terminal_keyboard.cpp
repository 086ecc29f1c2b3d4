/*
 * Turns what curses reads from the terminal into a queue of PC key bytes. Both public calls first
 * drain curses through `fetch()`, which passes each key to `translate()`, and only then look at
 * the queue, so keys typed before a hang-up or Ctrl-C are still delivered. `readKey()` sleeps in
 * `poll()` while the queue is empty, watching the input and the signals' wake descriptor together.
 * The end of the run leaves either call as a thrown `ProgramEnd`.
 */
#ifndef NCURSES_WIDECHAR
// Has to come before curses.h, which declares `wget_wch()` only when wide characters are asked
// for.
#define NCURSES_WIDECHAR 1
#endif
#include "sysop_terminal/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>

#include "pc_screen/cp437.h"
#include "machine/pc_scan_codes.h"
#include "machine/program_end.h"

namespace {
constexpr int kEscapeDelayMs = 25;

// ncurses numbers the modified F-keys on: 13..24 Shift, 25..36 Ctrl, 49..60 Alt.
struct FunctionKey {
  int n;
  bool shift, ctrl, alt;
};
// Example: `KEY_F(29)` matches at n = 5, since 5 + 24 = 29, and is Ctrl+F5. `KEY_F(37)` to
// `KEY_F(48)` fit none of the four ranges and give nothing.
std::optional<FunctionKey> DecodeFunctionKey(int code) {
  for (int n = 1; n <= 12; ++n) {
    if (code == KEY_F(n)) return FunctionKey{n, false, false, false};
    if (code == KEY_F(n + 12)) return FunctionKey{n, true, false, false};
    if (code == KEY_F(n + 24)) return FunctionKey{n, false, true, false};
    if (code == KEY_F(n + 48)) return FunctionKey{n, false, false, true};
  }
  return std::nullopt;
}
}  // namespace

TerminalKeyboard::TerminalKeyboard(int inputFd, const ProcessSignals* signals) : inputFd_(inputFd), signals_(signals) {
  cbreak();  // ^C stays a signal: it is the sysop's Ctrl-Break
  noecho();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // Makes `wget_wch()` return ERR at once when no key waits; the loop in `fetch()` and the look
  // behind an ESC both end on that.
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
}

bool TerminalKeyboard::keyPressed() {
  fetch();
  if (keys_.empty()) checkEnded();
  return !keys_.empty();
}

uint8_t TerminalKeyboard::readKey() {
  while (true) {
    fetch();
    if (!keys_.empty()) break;
    checkEnded();
    if (signals_ != nullptr && signals_->breakRequested().load()) throw ProgramEnd{exit_code::kCtrlBreak};
    // Without signals the second descriptor is -1, which `poll()` skips with `revents` left 0, so
    // the null pointer is not followed below.
    pollfd watched[2] = {{inputFd_, POLLIN, 0}, {signals_ ? signals_->wakeDescriptor() : -1, POLLIN, 0}};
    // The result is not needed: whatever ended the wait, the loop looks at the keys, the end and
    // the break flag again.
    poll(watched, 2, -1);
    if ((watched[1].revents & POLLIN) != 0) signals_->drainWakeups();
  }
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

// Called with the queue empty. Once `ended_` is set it stays set, and each later call throws again
// without polling.
void TerminalKeyboard::checkEnded() {
  if (!ended_) {
    pollfd watched{inputFd_, POLLIN, 0};
    if (poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ended_ = true;
    // Asked even when the poll has just found the end, so that a hang-up gives its own reason in
    // the log.
    if (signals_ != nullptr && signals_->hangUpSignalled().load()) {
      ended_ = true;
      endReason_ = "hang-up of the console";
    }
  }
  if (ended_) throw ProgramEnd{exit_code::kCtrlBreak, endReason_};
}

void TerminalKeyboard::fetch() {
  wint_t key = 0;
  int kind = 0;
  while ((kind = wget_wch(stdscr, &key)) != ERR) translate(kind, key);
}

void TerminalKeyboard::translate(int kind, uint32_t key) {
  // The kind has to be tested first because key codes and characters share numbers: 259 is
  // `KEY_UP` as a key code but U+0103 as a character.
  if (kind == KEY_CODE_YES) {
    translateFunctionKey(static_cast<int>(key), false);
    return;
  }
  if (key != key_code::kEscape) {
    translateCharacter(key);
    return;
  }
  // ESC and what came with it: Alt+key on terminals that send Alt as an ESC prefix.
  wint_t next = 0;
  const int nextKind = wget_wch(stdscr, &next);
  if (nextKind == ERR) {
    keys_.push_back(key_code::kEscape);
  } else if (nextKind == KEY_CODE_YES) {
    // A refusal queues nothing, so the key can be translated again as a plain one: ESC and Up
    // become ESC, 0, Up.
    if (!translateFunctionKey(static_cast<int>(next), true)) {
      keys_.push_back(key_code::kEscape);
      translateFunctionKey(static_cast<int>(next), false);
    }
  } else if (auto scanCode = AltScanCode(next)) {
    extended(*scanCode);
  } else {
    keys_.push_back(key_code::kEscape);
    translate(nextKind, next);
  }
}

// True when the key is one this console knows (with Alt only the F-keys).
bool TerminalKeyboard::translateFunctionKey(int code, bool alt) {
  if (auto function = DecodeFunctionKey(code)) {
    // A code that already carries a modifier has no combined form with Alt here, so the ESC is
    // left to stand as a key of its own.
    if (alt && (function->shift || function->ctrl || function->alt)) return false;
    extended(FunctionKeyScanCode(function->n, function->shift, function->ctrl, function->alt || alt));
    return true;
  }
  if (alt) return false;
  switch (code) {
    case KEY_UP: extended(scan_code::kUp); return true;
    case KEY_DOWN: extended(scan_code::kDown); return true;
    case KEY_LEFT: extended(scan_code::kLeft); return true;
    case KEY_RIGHT: extended(scan_code::kRight); return true;
    case KEY_HOME: extended(scan_code::kHome); return true;
    case KEY_END: extended(scan_code::kEnd); return true;
    case KEY_IC: extended(scan_code::kInsert); return true;
    case KEY_DC: extended(scan_code::kDelete); return true;
    case KEY_PPAGE: extended(scan_code::kPageUp); return true;
    case KEY_NPAGE: extended(scan_code::kPageDown); return true;
    case KEY_BTAB: extended(scan_code::kShiftTab); return true;
    case KEY_BACKSPACE: keys_.push_back(key_code::kBackspace); return true;
    case KEY_ENTER: keys_.push_back(key_code::kEnter); return true;
    default: return true;  // a key the PC did not have (or a resize): nothing
  }
}

void TerminalKeyboard::translateCharacter(uint32_t key) {
  if (key == key_code::kDelete || key == key_code::kBackspace) {
    keys_.push_back(key_code::kBackspace);  // Backspace, whichever code the terminal sends for it
  } else if (auto byte = Cp437FromUnicode(key)) {
    // A character that code page 437 lacks is dropped without a byte.
    keys_.push_back(*byte);
  }
}

// Both bytes are queued together, so a caller that has read the 0 gets the scan code from its next
// `readKey()` without waiting.
void TerminalKeyboard::extended(uint8_t scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
}
