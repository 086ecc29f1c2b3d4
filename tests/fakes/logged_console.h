#pragma once
// A screen console whose display logs its rows to a file, as a draw run's report goes to a
// file: either taking lines straight, as the real text stream does, or every row from the
// screen, for the same output made the long way to compare against.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc_screen/screen.h"
#include "sysop_terminal/screen_console.h"
#include "sysop_terminal/text_stream_display.h"

class LoggedConsole {
 public:
  enum class Rows { kStraight, kFromTheScreen };

  explicit LoggedConsole(Rows rows);
  ~LoggedConsole();
  LoggedConsole(const LoggedConsole&) = delete;
  LoggedConsole& operator=(const LoggedConsole&) = delete;

  // Everything logged so far, the run finished.
  std::string log();
  // Every cell of the screen, then the cursor's column and row.
  std::vector<Screen::Cell> cells();

  ScreenConsole console;

 private:
  FILE* file_;
  std::unique_ptr<TextStreamDisplay> display_;
};

// The two consoles show the same cells and logged the same, non-empty text.
void ExpectSameLogAndScreen(LoggedConsole& made, LoggedConsole& reference);
