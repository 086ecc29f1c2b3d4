// Lines that go straight to a log display, bypassing the screen, one by one or in batches,
// against the same lines put on the screen and logged row by row: the log and the screen
// afterwards are the same.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/logged_console.h"

namespace {

// The number makes each line unique, so a lost, doubled or swapped line shows in the comparison:
// Numbered(3, "x") gives "x 0", "x 1" and "x 2".
std::vector<std::string> Numbered(int count, const std::string& stem) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(stem + " " + std::to_string(i));
  return lines;
}

// The script runs twice, once per console, so it must do the same both times and send the lines
// under test through `line`.
struct Case {
  const char* name;
  // Writes to the console; `line` writes one line as the draw's report does.
  std::function<void(ScreenConsole& console, const std::function<void(const std::string&)>& line)> run;
};

void Lines(const std::function<void(const std::string&)>& line, const std::vector<std::string>& lines) {
  for (const std::string& text : lines) line(text);
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"FewLines", [](auto&, auto& line) { Lines(line, Numbered(3, "Ann - Daily Pick 3 - 123 - Loser.")); }},
      {"ScreensOfLines", [](auto&, auto& line) { Lines(line, Numbered(100, "Bob - Weekly Raffle - Winner!")); }},
      {"TrailingBlanks", [](auto&, auto& line) { Lines(line, Numbered(40, "Cy   ")); line("   "); line(""); }},
      {"WrapsAt80",
       [](auto&, auto& line) {
         // Thirty lines are more than the 25 rows, so the screen is already scrolling when the
         // long lines arrive.
         Lines(line, Numbered(30, "x"));
         line(std::string(79, 'a'));
         // 79 characters leave the last column free, 80 fill the row exactly and 81 spill one
         // over. The next line has 203 with its blanks: two full rows and 43 more.
         line(std::string(80, 'b'));
         line(std::string(81, 'c'));
         line(std::string(200, 'd') + "   ");
         Lines(line, Numbered(30, "y"));
       }},
      {"Controls",
       [](auto&, auto& line) {
         // The lines before and after are plain, so a control character that upset the cursor or
         // the log would also show in what follows it.
         Lines(line, Numbered(30, "x"));
         line("a\rb");
         line("two\nrows");
         line("back\b\bspace");
         line("bell\a");
         Lines(line, Numbered(30, "y"));
       }},
      {"Cp437",
       [](auto&, auto& line) {
         Lines(line, Numbered(30, "x"));
         line("J\x81rgen M\x94ller - Daily Pick 3 - 123 - Loser.");
         // Codes below 32 that have a CP437 glyph, and 0x7F, which is above the usual printable
         // range.
         line("\x01\x02 Smiley \x03\x04\x7f");
         Lines(line, Numbered(30, "y"));
       }},
      {"Colours",
       [](ScreenConsole& console, auto& line) {
         Lines(line, Numbered(30, "x"));
         // Yellow on blue, set between lines and later put back to grey on black, so both ways
         // must switch at the same line.
         console.textColor(14);
         console.textBackground(1);
         Lines(line, Numbered(30, "yellow on blue  "));
         console.textColor(7);
         console.textBackground(0);
         Lines(line, Numbered(30, "grey"));
       }},
      {"NotAtColumnOne",
       [](ScreenConsole& console, auto& line) {
         Lines(line, Numbered(30, "x"));
         // Leaves the cursor in column 7, so the next line has to continue a row that is already
         // begun.
         console.writePlain("Dot - ");
         line("Eve - Daily Pick 3 - 555 - Loser.");
         console.writePlain("Fay - ");
         Lines(line, Numbered(30, "z"));
       }},
      {"OverOldRows",
       [](ScreenConsole& console, auto& line) {
         Lines(line, Numbered(5, "first"));
         console.moveCursor(1, 25);
         console.writePlain("left on the last row");
         console.moveCursor(1, 25);
         // Seven characters land on a row that already holds twenty, so the result depends on the
         // old text beneath.
         line("shorter");
         Lines(line, Numbered(30, "x"));
         // Column 20 of row 3: the line starts neither at the left edge nor at the bottom.
         console.moveCursor(20, 3);
         line("in the middle");
         console.moveCursor(1, 25);
         line("last row again");
         line("and on");
       }},
      {"AfterClear",
       [](ScreenConsole& console, auto& line) {
         Lines(line, Numbered(30, "x"));
         console.clearScreen();
         // One line more than the cleared screen has rows, so the run goes from filling to
         // scrolling.
         Lines(line, Numbered(26, "y"));
         console.writeAnsi("\x1b[31mred\x1b[0m\r\n");
         Lines(line, Numbered(2, "z"));
       }},
  };
  return cases;
}

class StraightRows : public testing::TestWithParam<Case> {};

// Both consoles get the same script and differ in how a line is written: one call on the straight
// side, text and line end apart on the other. Direct console calls in a script are the same for
// both.
TEST_P(StraightRows, SameLogAndScreenAsRowByRow) {
  LoggedConsole straight(LoggedConsole::Rows::kStraight);
  LoggedConsole rowByRow(LoggedConsole::Rows::kFromTheScreen);
  GetParam().run(straight.console, [&](const std::string& text) { straight.console.writePlainLine(text); });
  GetParam().run(rowByRow.console, [&](const std::string& text) {
    rowByRow.console.writePlain(text);
    rowByRow.console.writeLineEnd();
  });
  ExpectSameLogAndScreen(straight, rowByRow);
}

// A new entry in Cases() becomes a test by itself; its name must be unique and hold letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Lines, StraightRows, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines handed in batches (each line printable, shorter than a row, no trailing blank),
// against the same lines put one by one.
struct BatchCase {
  const char* name;
  // `batch` takes whole lines without line ends; the test adds those in the way each console
  // needs.
  std::function<void(ScreenConsole& console, const std::function<void(const std::vector<std::string>&)>& batch)> run;
};

const std::vector<BatchCase>& BatchCases() {
  static const std::vector<BatchCase> cases = {
      {"OnAFreshScreen", [](auto&, auto& batch) { batch(Numbered(40, "Ann - Daily Pick 3 - 123 - Loser.")); }},
      {"EverySizeAroundAScreen",
       [](auto&, auto& batch) {
         // Sizes below, at and above the 25 rows, in one run, so each batch starts on the screen
         // the one before left. The stem carries the size, which tells the batches apart in a
         // failed comparison.
         for (const int size : {30, 1, 24, 25, 26, 3, 100, 1}) batch(Numbered(size, "n" + std::to_string(size)));
       }},
      {"EmptyAndLongestLines",
       [](auto&, auto& batch) {
         batch(Numbered(30, "x"));
         // 79 is the longest a batch line may be, as 80 would fill the row. Empty lines must still
         // take a row each.
         batch({"", std::string(79, 'a'), "", "", std::string(79, 'b')});
         batch({std::string(79, 'c')});
       }},
      {"Colours",
       [](ScreenConsole& console, auto& batch) {
         batch(Numbered(30, "x"));
         console.textColor(14);
         console.textBackground(1);
         batch(Numbered(30, "yellow on blue"));
         console.textColor(7);
         console.textBackground(0);
         batch(Numbered(3, "grey"));
       }},
      {"NotAtColumnOne",
       [](ScreenConsole& console, auto& batch) {
         batch(Numbered(30, "x"));
         console.writePlain("Dot - ");
         // The first line of this batch joins the begun row, while the other 29 start at column 1.
         batch(Numbered(30, "y"));
         console.writePlain("Fay - ");
         batch({"z"});
       }},
      {"ScreenUsedBetween",
       [](ScreenConsole& console, auto& batch) {
         batch(Numbered(30, "x"));
         console.moveCursor(1, 25);
         console.writePlain("left on the last row");
         console.moveCursor(1, 25);
         // Old text, a cursor in mid-screen and a clear come between batches, so a batch cannot
         // count on the screen being as the last one left it.
         batch(Numbered(2, "shorter"));
         console.moveCursor(20, 3);
         batch({"in the middle"});
         console.clearScreen();
         batch(Numbered(26, "y"));
         console.writeAnsi("\x1b[31mred\x1b[0m\r\n");
         batch(Numbered(2, "z"));
       }},
  };
  return cases;
}

class StraightBatches : public testing::TestWithParam<BatchCase> {};

TEST_P(StraightBatches, SameLogAndScreenAsRowByRow) {
  LoggedConsole straight(LoggedConsole::Rows::kStraight);
  LoggedConsole rowByRow(LoggedConsole::Rows::kFromTheScreen);
  GetParam().run(straight.console, [&](const std::vector<std::string>& lines) {
    std::string joined;
    // Every line gets its newline, the last one too, and an empty line is a bare newline. A line
    // in a batch therefore must not contain one itself.
    for (const std::string& line : lines) joined += line + "\n";
    straight.console.writeShortPlainLines(joined);
  });
  // The reference side takes the lines singly through the screen, which gives the log and screen
  // that the single joined write has to match.
  GetParam().run(rowByRow.console, [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      rowByRow.console.writePlain(line);
      rowByRow.console.writeLineEnd();
    }
  });
  ExpectSameLogAndScreen(straight, rowByRow);
}

INSTANTIATE_TEST_SUITE_P(Lines, StraightBatches, testing::ValuesIn(BatchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
