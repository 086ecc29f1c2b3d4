#include "sysop_terminal/screen_console.h"

#include <algorithm>
#include <cstring>

#include "pc_screen/byte_scan.h"
#include "host/process_signals.h"
#include "machine/program_end.h"

void ScreenConsole::setDisplay(Display* display) {
  settle();
  display_ = display;
  rowsStraight_ = display_ != nullptr && display_->takesFinishedRows();
  if (display_ != nullptr) display_->paint(screen_);
}

// A Ctrl-Break never cuts a critical section short: it ends the run at the next output after.
void ScreenConsole::checkBreak() {
  if (ProcessSignals::inCriticalSection()) return;
  if (breakFlag_ != nullptr && breakFlag_->load()) throw ProgramEnd{exit_code::kCtrlBreak};
}

void ScreenConsole::clearScreen() {
  checkBreak();
  settle();
  screen_.clear();
}

void ScreenConsole::moveCursor(int column, int row) {
  settle();
  screen_.moveCursor(column, row);
}

void ScreenConsole::textColor(int color) {
  settle();
  screen_.setForeground(color);
}

void ScreenConsole::textBackground(int color) {
  settle();
  screen_.setBackground(color);
}

void ScreenConsole::writePlain(std::string_view text) {
  checkBreak();
  settle();
  screen_.put(text);
}

void ScreenConsole::writeLineEnd() {
  checkBreak();
  settle();
  screen_.newLine();
}

// A report of a million lines costs a copy per line, not a screen's worth of work: a line
// that would fill a blank last row from column 1 without wrapping, and scroll, goes straight
// to a display that logs rows. The screen catches up only when it is next used.
void ScreenConsole::writePlainLine(std::string_view text) {
  const bool straight = rowsStraight_ && text.size() < static_cast<std::size_t>(Screen::kColumns) && IsPrintableAscii(text) &&
                        (heldCount_ > 0 || (screen_.cursorColumn() == 1 && screen_.cursorRow() == Screen::kRows &&
                                            screen_.rowGlyphsTrimmed(Screen::kRows).empty()));
  if (!straight) {
    writePlain(text);
    writeLineEnd();
    return;
  }
  checkBreak();
  std::size_t shown = text.size();
  while (shown > 0 && text[shown - 1] == ' ') --shown;
  display_->writeFinishedRow(text.substr(0, shown));
  HeldLine& line = held_[heldNext_];
  std::memcpy(line.text.data(), text.data(), text.size());
  line.length = text.size();
  heldNext_ = heldNext_ + 1 == kHeldLines ? 0 : heldNext_ + 1;
  ++heldCount_;
}

// Each held line scrolls the screen once, so past kHeldLines of them the older ones are
// gone whatever they were; the last kHeldLines put as they came give the very same cells.
void ScreenConsole::settle() const {
  if (heldCount_ == 0) return;
  const std::size_t count = std::min(heldCount_, kHeldLines);
  std::size_t at = (heldNext_ + kHeldLines - count) % kHeldLines;
  heldCount_ = 0;
  ScreenObserver* observer = screen_.observer();
  screen_.setObserver(nullptr);  // the display has these rows already
  for (std::size_t i = 0; i < count; ++i) {
    screen_.put(std::string_view(held_[at].text.data(), held_[at].length));
    screen_.newLine();
    at = at + 1 == kHeldLines ? 0 : at + 1;
  }
  screen_.setObserver(observer);
}

void ScreenConsole::writeAnsi(std::string_view text) {
  checkBreak();
  settle();
  ansi_.feed(text);
}

bool ScreenConsole::keyPressed() {
  checkBreak();
  return keyboard_ != nullptr && keyboard_->keyPressed();
}

uint8_t ScreenConsole::readKey() {
  checkBreak();
  flush();
  if (keyboard_ == nullptr) throw ProgramEnd{exit_code::kCtrlBreak};
  const uint8_t key = keyboard_->readKey();
  checkBreak();
  return key;
}

void ScreenConsole::setCursorShape(int startLine, int endLine) {
  cursorShape_ = {startLine, endLine};
  if (display_ != nullptr) display_->setCursorShape(startLine, endLine);
}

void ScreenConsole::flush() {
  settle();
  if (display_ != nullptr) display_->paint(screen_);
}

void ScreenConsole::finish() {
  settle();
  if (display_ != nullptr) display_->finish(screen_);
}
