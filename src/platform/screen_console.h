#pragma once
// The local console over the screen model: console output writes cells directly, the door's
// local copy goes through the ANSI interpreter, a keyboard supplies keys and a display (if
// any) paints the screen where the sysop can see it.

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/ansi_interpreter.h"
#include "platform/platform.h"
#include "platform/screen.h"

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
};

class ScreenConsole : public LocalConsole {
 public:
  ScreenConsole() = default;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  void setKeyboard(Keyboard* keyboard) { keyboard_ = keyboard; }
  void setDisplay(Display* display);
  // Ctrl-Break: when the flag is set, the next console read or write ends the run (255).
  void setBreakFlag(const std::atomic<bool>* flag) { breakFlag_ = flag; }

  void clearScreen() override;
  void moveCursor(int column, int row) override;
  int cursorColumn() override { return screen_.cursorColumn(); }
  int cursorRow() override { return screen_.cursorRow(); }
  void textColor(int color) override { screen_.setForeground(color); }
  void textBackground(int color) override { screen_.setBackground(color); }
  void writePlain(std::string_view text) override;
  void writeLineEnd() override;
  void writeAnsi(std::string_view text) override;
  bool keyPressed() override;
  uint8_t readKey() override;
  void setCursorShape(int startLine, int endLine) override;
  void noteForSysop(std::string_view line) override { notes_.emplace_back(line); }

  // Paint the display now (before a wait, a pause or the end of the run).
  void flush();
  void finish();

  std::pair<int, int> cursorShape() const { return cursorShape_; }
  const std::vector<std::string>& sysopNotes() const { return notes_; }

 private:
  void checkBreak();

  Screen screen_;
  AnsiInterpreter ansi_{screen_};
  Keyboard* keyboard_ = nullptr;
  Display* display_ = nullptr;
  const std::atomic<bool>* breakFlag_ = nullptr;
  std::pair<int, int> cursorShape_{6, 7};
  std::vector<std::string> notes_;
};
