/*
 * Gives a screen console a display that writes to a temporary file, then reads that file back so
 * that tests can compare text and cells. The constructor picks the display, and log finishes the
 * console's run before reading.
 */
#include "fakes/logged_console.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The display made to take every row from the screen, none straight.
class RowByRowDisplay : public TextStreamDisplay {
 public:
  using TextStreamDisplay::TextStreamDisplay;
  bool takesFinishedRows() const override { return false; }
};

}  // namespace

LoggedConsole::LoggedConsole(Rows rows) : file_(std::tmpfile()) {
  if (file_ == nullptr) ADD_FAILURE() << "no temporary file";
  if (rows == Rows::kStraight) {
    display_ = std::make_unique<TextStreamDisplay>(fileno(file_), console.screen());
  } else {
    display_ = std::make_unique<RowByRowDisplay>(fileno(file_), console.screen());
  }
  console.setDisplay(display_.get());
}

LoggedConsole::~LoggedConsole() {
  // The console must let go of the display before it is destroyed, and the display goes before the
  // file whose descriptor it was given.
  console.setDisplay(nullptr);
  display_.reset();
  std::fclose(file_);
}

std::string LoggedConsole::log() {
  console.finish();
  std::string text(static_cast<size_t>(lseek(fileno(file_), 0, SEEK_END)), '\0');
  // pread leaves the file offset at the end, where lseek put it.
  if (pread(fileno(file_), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "log unread";
  return text;
}

void ExpectSameLogAndScreen(LoggedConsole& made, LoggedConsole& reference) {
  EXPECT_EQ(made.cells(), reference.cells());
  const std::string log = reference.log();
  // Without this, two consoles that logged nothing would pass as equal.
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(made.log(), log);
}

std::vector<Screen::Cell> LoggedConsole::cells() {
  std::vector<Screen::Cell> all;
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int column = 1; column <= Screen::kColumns; ++column) all.push_back(console.screen().cell(column, row));
  // The cursor travels as one extra cell, so a single comparison covers it too.
  all.push_back({static_cast<uint8_t>(console.cursorColumn()), static_cast<uint8_t>(console.cursorRow())});
  return all;
}
