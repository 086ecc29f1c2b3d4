// A text put whole lands on the screen exactly as its bytes put one by one: cells, cursor,
// the rows reported finished, and what later scrolls and clears make of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_screen/screen.h"

namespace {

// Notes each finished row as its number and text, read from the screen during the call. A row
// reported at another moment, or in another order, therefore gives a different list.
class RowLog : public ScreenObserver {
 public:
  explicit RowLog(const Screen& screen) : screen_(screen) {}
  void rowFinished(int row) override { rows.push_back(std::to_string(row) + ":" + screen_.rowTextTrimmed(row)); }
  std::vector<std::string> rows;

 private:
  const Screen& screen_;
};

struct Snapshot {
  // Row by row from the top, 80 cells to a row, so index 80 is column 1 of row 2.
  std::vector<Screen::Cell> cells;
  int column;
  int row;
  std::vector<std::string> finished;
};

// `bytes` then a colour change and `after`, so cells written after a scroll carry their own colour.
Snapshot PutAll(const std::string& bytes, const std::string& after, bool whole) {
  Screen screen;
  RowLog log(screen);
  screen.setObserver(&log);
  // The argument type picks the overload: a string_view goes in as one run, a uint8_t as a single
  // byte. These are the two ways being compared.
  const auto put = [&](const std::string& text) {
    if (whole) {
      screen.put(std::string_view(text));
    } else {
      for (unsigned char c : text) screen.put(static_cast<uint8_t>(c));
    }
  };
  put(bytes);
  screen.setForeground(14);
  put(after);
  Snapshot shot{{}, screen.cursorColumn(), screen.cursorRow(), log.rows};
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int column = 1; column <= Screen::kColumns; ++column) shot.cells.push_back(screen.cell(column, row));
  return shot;
}

std::string Lines(int count, int width) {
  std::string text;
  // The letters repeat only after 26 lines, more than the screen has rows, so lines visible
  // together differ and a row out of place shows.
  for (int line = 1; line <= count; ++line) text += std::string(static_cast<size_t>(width), char('a' + line % 26)) + "\r\n";
  return text;
}

struct RunCase {
  const char* name;
  std::string bytes;
  std::string after;
};

class ScreenTextRuns : public testing::TestWithParam<RunCase> {};

TEST_P(ScreenTextRuns, WholeTextEqualsByteByByte) {
  const RunCase& c = GetParam();
  const Snapshot whole = PutAll(c.bytes, c.after, true);
  const Snapshot bytes = PutAll(c.bytes, c.after, false);
  EXPECT_EQ(whole.column, bytes.column);
  EXPECT_EQ(whole.row, bytes.row);
  EXPECT_EQ(whole.finished, bytes.finished);
  // Stops the test on a mismatch, since the loop below indexes both lists by the size of one.
  ASSERT_EQ(whole.cells.size(), bytes.cells.size());
  for (std::size_t i = 0; i < whole.cells.size(); ++i) {
    ASSERT_EQ(whole.cells[i], bytes.cells[i]) << "column " << i % 80 + 1 << ", row " << i / 80 + 1;
  }
}

// 80 '=' wrap at once, so the line end that follows moves from row 2 to row 3. The last case fills
// 27 rows and 5 cells more: three scrolls, with the 5 on row 25.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenTextRuns,
    testing::Values(RunCase{"ShortLine", "Caller 1 - Daily Pick 3 - 123 - Loser.\r\n", "x"},
                    RunCase{"EndsExactlyAtColumn80", std::string(80, '=') + "\r\n", "y"},
                    RunCase{"WrapsTwice", std::string(200, '#'), "z\r\n"},
                    RunCase{"ControlsInsideARun", "ab\bc\ad\re\nf", "g"},
                    RunCase{"GlyphsAboveAscii", std::string("\x01\xb3\xc4\xdb\xff\x7f", 6) + "\n", "h"},
                    RunCase{"ScrollsPastTheBottom", Lines(40, 30), "after the scroll"},
                    RunCase{"ScrollsByWrapping", std::string(80 * 27 + 5, 'w'), "\r\nlast"}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// After rows have scrolled, the screen still reads top to bottom, and a clear starts afresh.
TEST(ScreenRing, ScrollThenClear) {
  Screen screen;
  for (int line = 1; line <= 30; ++line) screen.put("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(screen.rowTextTrimmed(1), "line 7");
  EXPECT_EQ(screen.rowTextTrimmed(24), "line 30");
  EXPECT_EQ(screen.rowTextTrimmed(25), "");
  screen.moveCursor(3, 2);
  screen.eraseToEndOfLine();
  EXPECT_EQ(screen.rowTextTrimmed(2), "li");
  EXPECT_EQ(screen.rowTextTrimmed(3), "line 9");

  screen.clear();
  screen.put("top");
  EXPECT_EQ(screen.rowTextTrimmed(1), "top");
  // Rows that held scrolled text before the clear must not bring it back.
  for (int row = 2; row <= Screen::kRows; ++row) EXPECT_EQ(screen.rowTextTrimmed(row), "") << row;
}

}  // namespace
