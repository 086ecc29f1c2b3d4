#include "sysop_terminal/screen_console.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "pc_screen/byte_scan.h"
#include "host/process_signals.h"
#include "machine/program_end.h"

namespace {

// What writeShortPlainLines asks of its lines, for a debug build to check.
[[maybe_unused]] bool AreShortPlainLines(std::string_view lines) {
  bool all = lines.empty() || lines.back() == '\n';
  ForEachLine(lines, [&](std::string_view line) {
    all = all && line.size() < static_cast<std::size_t>(Screen::kColumns) && IsPrintableAscii(line) &&
          (line.empty() || line.back() != ' ');
  });
  return all;
}

}  // namespace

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
bool ScreenConsole::linesGoStraight() const {
  return rowsStraight_ && (heldCount_ > 0 || (screen_.cursorColumn() == 1 && screen_.cursorRow() == Screen::kRows &&
                                              screen_.rowGlyphsTrimmed(Screen::kRows).empty()));
}

void ScreenConsole::hold(std::string_view line) {
  HeldLine& held = held_[heldNext_];
  std::memcpy(held.text.data(), line.data(), line.size());
  held.length = line.size();
  heldNext_ = heldNext_ + 1 == kHeldLines ? 0 : heldNext_ + 1;
  ++heldCount_;
}

void ScreenConsole::writePlainLine(std::string_view text) {
  if (!(text.size() < static_cast<std::size_t>(Screen::kColumns) && IsPrintableAscii(text) && linesGoStraight())) {
    writePlain(text);
    writeLineEnd();
    return;
  }
  checkBreak();
  std::size_t shown = text.size();
  while (shown > 0 && text[shown - 1] == ' ') --shown;
  display_->writeFinishedRow(text.substr(0, shown));
  hold(text);
}

// Lines that go straight pass to the display in one piece, and only the last kHeldLines of
// them are held: the lines of a report are read once, long after they were made, rather
// than each straight after its own stores. Their maker has checked them; a debug build
// checks again.
void ScreenConsole::writeShortPlainLines(std::string_view lines) {
  assert(AreShortPlainLines(lines));
  if (lines.empty() || !linesGoStraight()) {
    LocalConsole::writeShortPlainLines(lines);
    return;
  }
  checkBreak();
  display_->writeFinishedRows(lines);
  // Past the last kHeldLines, how many lines there were no longer matters.
  std::size_t start = lines.size();
  std::size_t kept = 0;
  while (kept < kHeldLines && start > 0) {
    start = start >= 2 ? lines.rfind('\n', start - 2) : std::string_view::npos;
    start = start == std::string_view::npos ? 0 : start + 1;
    ++kept;
  }
  for (std::size_t i = 0; i < kept; ++i) {
    const std::size_t end = lines.find('\n', start);
    hold(lines.substr(start, std::min<std::size_t>(end - start, Screen::kColumns)));
    start = end + 1;
  }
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
