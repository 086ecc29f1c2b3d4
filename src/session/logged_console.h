#pragma once
// The sysop's console with every local-only note also in the door log, so a note reaches
// the sysop even where standard error is the caller's line and is kept from it.

#include <string_view>

#include "machine/platform.h"

class LoggedConsole : public LocalConsole {
 public:
  explicit LoggedConsole(LocalConsole& console) : console_(console) {}

  void clearScreen() override { console_.clearScreen(); }
  void moveCursor(int column, int row) override { console_.moveCursor(column, row); }
  int cursorColumn() override { return console_.cursorColumn(); }
  int cursorRow() override { return console_.cursorRow(); }
  void textColor(int color) override { console_.textColor(color); }
  void textBackground(int color) override { console_.textBackground(color); }
  void writePlain(std::string_view text) override { console_.writePlain(text); }
  void writeLineEnd() override { console_.writeLineEnd(); }
  void writePlainLine(std::string_view text) override { console_.writePlainLine(text); }
  void writeAnsi(std::string_view text) override { console_.writeAnsi(text); }
  bool keyPressed() override { return console_.keyPressed(); }
  uint8_t readKey() override { return console_.readKey(); }
  void setCursorShape(int startLine, int endLine) override { console_.setCursorShape(startLine, endLine); }
  void noteForSysop(std::string_view line) override;

 private:
  LocalConsole& console_;
};
