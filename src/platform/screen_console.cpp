/*
 * Puts a break check in front of console output and key reads, then passes them on to the screen,
 * the ANSI interpreter or the keyboard. Output changes only the screen model; the display catches
 * up when it is attached, on flush, before a key wait and at finish.
 */
#include "platform/screen_console.h"

#include "platform/process_signals.h"
#include "platform/program_end.h"

void ScreenConsole::setDisplay(Display* display) {
  display_ = display;
  if (display_ != nullptr) display_->paint(screen_);
}

// A Ctrl-Break never cuts a critical section short: it ends the run at the next output after.
void ScreenConsole::checkBreak() {
  if (ProcessSignals::inCriticalSection()) return;
  if (breakFlag_ != nullptr && breakFlag_->load()) throw ProgramEnd{exit_code::kCtrlBreak};
}

void ScreenConsole::clearScreen() {
  checkBreak();
  screen_.clear();
}

void ScreenConsole::moveCursor(int column, int row) { screen_.moveCursor(column, row); }

void ScreenConsole::writePlain(std::string_view text) {
  checkBreak();
  screen_.put(text);
}

void ScreenConsole::writeLineEnd() {
  checkBreak();
  screen_.newLine();
}

void ScreenConsole::writeAnsi(std::string_view text) {
  checkBreak();
  ansi_.feed(text);
}

bool ScreenConsole::keyPressed() {
  checkBreak();
  return keyboard_ != nullptr && keyboard_->keyPressed();
}

uint8_t ScreenConsole::readKey() {
  checkBreak();
  // The wait may be long, so what was written so far, such as a prompt, is painted first.
  flush();
  if (keyboard_ == nullptr) throw ProgramEnd{exit_code::kCtrlBreak};
  const uint8_t key = keyboard_->readKey();
  // A break that came during the wait wins over the key, which is then dropped.
  checkBreak();
  return key;
}

void ScreenConsole::setCursorShape(int startLine, int endLine) {
  cursorShape_ = {startLine, endLine};
  if (display_ != nullptr) display_->setCursorShape(startLine, endLine);
}

void ScreenConsole::flush() {
  if (display_ != nullptr) display_->paint(screen_);
}

void ScreenConsole::finish() {
  if (display_ != nullptr) display_->finish(screen_);
}
