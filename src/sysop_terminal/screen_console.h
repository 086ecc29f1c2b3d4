#pragma once
// The local console over the screen model: console output writes cells directly, the door's
// local copy goes through the ANSI interpreter, a keyboard supplies keys and a display (if
// any) paints the screen where the sysop can see it. It also keeps the sysop's notes, for
// whatever shows them once the screen is gone.

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc_screen/ansi_interpreter.h"
#include "machine/platform.h"
#include "pc_screen/screen.h"

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool keyPressed() = 0;
  virtual uint8_t readKey() = 0;  // waits; an extended key is 0, then its scan code
};

class Display {
 public:
  virtual ~Display() = default;
  virtual void paint(const Screen& screen) = 0;  // bring the real output up to the screen
  virtual void setCursorShape(int /*startLine*/, int /*endLine*/) {}
  virtual void finish(const Screen& /*screen*/) {}  // the run ends: leave the terminal sane
  // A display that logs each finished row may take a row straight, bypassing the screen:
  // `glyphs` is printable ASCII without trailing blanks, as the row would read once finished.
  virtual bool takesFinishedRows() const { return false; }
  virtual void writeFinishedRow(std::string_view /*glyphs*/) {}
  // Such rows one after another, each ended by a line feed.
  virtual void writeFinishedRows(std::string_view rows) {
    ForEachLine(rows, [this](std::string_view row) { writeFinishedRow(row); });
  }
};

class ScreenConsole : public LocalConsole, public SysopNotes {
 public:
  ScreenConsole() = default;

  Screen& screen() {
    settle();
    return screen_;
  }
  const Screen& screen() const {
    settle();
    return screen_;
  }
  void setKeyboard(Keyboard* keyboard) { keyboard_ = keyboard; }
  void setDisplay(Display* display);
  // Ctrl-Break: when the flag is set, the next console read or write ends the run (255).
  void setBreakFlag(const std::atomic<bool>* flag) { breakFlag_ = flag; }

  void clearScreen() override;
  void moveCursor(int column, int row) override;
  int cursorColumn() override { return screen_.cursorColumn(); }
  int cursorRow() override { return screen_.cursorRow(); }
  void textColor(int color) override;
  void textBackground(int color) override;
  void writePlain(std::string_view text) override;
  void writeLineEnd() override;
  void writePlainLine(std::string_view text) override;
  void writeShortPlainLines(std::string_view lines) override;
  void writeAnsi(std::string_view text) override;
  bool keyPressed() override;
  uint8_t readKey() override;
  void setCursorShape(int startLine, int endLine) override;
  void note(std::string_view line) override { notes_.emplace_back(line); }

  // Paint the display now (before a wait, a pause or the end of the run).
  void flush();
  void finish();

  std::pair<int, int> cursorShape() const { return cursorShape_; }
  const std::vector<std::string>& sysopNotes() const { return notes_; }

 private:
  void checkBreak();
  // Whether the next line that fits a row may bypass the screen.
  bool linesGoStraight() const;
  void hold(std::string_view line);
  // Puts the lines that went straight to the display onto the screen, as they would be.
  // The screen with them is the same screen, so a const console may catch up too.
  void settle() const;

  // The lines that bypassed the screen, in a ring: only the last 25 can still show. While
  // any are held, the screen lacks them, and its cursor is on a blank last row in column 1.
  static constexpr std::size_t kHeldLines = Screen::kRows;
  struct HeldLine {
    std::array<char, Screen::kColumns> text;
    std::size_t length = 0;
  };
  std::array<HeldLine, kHeldLines> held_;
  mutable std::size_t heldCount_ = 0;  // lines since the last settle; only the last kHeldLines are kept
  std::size_t heldNext_ = 0;

  mutable Screen screen_;
  AnsiInterpreter ansi_{screen_};
  Keyboard* keyboard_ = nullptr;
  Display* display_ = nullptr;
  bool rowsStraight_ = false;  // the display takes finished rows
  const std::atomic<bool>* breakFlag_ = nullptr;
  std::pair<int, int> cursorShape_{6, 7};
  std::vector<std::string> notes_;
};
