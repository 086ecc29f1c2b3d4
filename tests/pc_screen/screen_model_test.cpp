// The local screen as DOS with ANSI.SYS shows it: bytes in, cells and cursor out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_screen/ansi_interpreter.h"
#include "pc_screen/screen.h"

namespace {

// Columns and rows count from 1, as in the cursor sequences.
struct ExpectedCell {
  int column;
  int row;
  uint8_t glyph;
  // PC text attribute: colour in bits 0 to 2, bright in bit 3, background in bits 4 to 6, blink in
  // bit 7. White on blue, blinking, is 0x80 + 0x10 + 0x07 = 0x97.
  uint8_t attribute;
};

struct ScreenCase {
  const char* name;
  std::string bytes;
  // Only the cells listed are compared, so a case must name a blank cell where a stray glyph would
  // matter. The cursor is compared in every case, even when this list is empty.
  std::vector<ExpectedCell> cells;
  int cursorColumn;
  int cursorRow;
};

std::string Repeat(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// The line end after the last line counts too: 25 lines scroll the screen once, leaving L2 on row
// 1, L25 on row 24 and the cursor on a blank row 25.
std::string NumberedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "L" + std::to_string(line) + "\r\n";
  return text;
}

const std::vector<ScreenCase>& Cases() {
  // ANSI and the PC number red and blue the other way round: 31 gives colour 4 and 34 gives colour
  // 1. Bright is a bit of its own that a later colour keeps, so 31;1 gives 0x0C and a following 32
  // gives 0x0A. Text with a zero byte in it is built with an explicit length, or the string would
  // end there.
  static const std::vector<ScreenCase> cases = {
      {"RedIsPcColourFour", "\x1b[31mA", {{1, 1, 'A', 0x04}}, 2, 1},
      {"BlueIsPcColourOne", "\x1b[34mB", {{1, 1, 'B', 0x01}}, 2, 1},
      {"BrightKeptThroughLaterColour", "\x1b[31;1mA\x1b[32mB\x1b[36mC",
       {{1, 1, 'A', 0x0C}, {2, 1, 'B', 0x0A}, {3, 1, 'C', 0x0B}}, 4, 1},
      {"BrightBeforeColour", "\x1b[1m\x1b[33mY", {{1, 1, 'Y', 0x0E}}, 2, 1},
      {"BlinkAndBackground", "\x1b[5;37;44mD", {{1, 1, 'D', 0x97}}, 2, 1},
      {"ResetToLightGreyOnBlack", "\x1b[35;1;5;41mE\x1b[0mF\x1b[33mG\x1b[mH",
       {{1, 1, 'E', 0xCD}, {2, 1, 'F', 0x07}, {3, 1, 'G', 0x06}, {4, 1, 'H', 0x07}}, 5, 1},
      {"EraseClearsInCurrentColoursAndHomes", "ABC\r\nDEF\x1b[44m\x1b[2J",
       {{1, 1, ' ', 0x17}, {3, 2, ' ', 0x17}, {80, 25, ' ', 0x17}}, 1, 1},
      {"AnyEraseClearsTheWholeScreen", "ABC\x1b[1J", {{1, 1, ' ', 0x07}, {3, 1, ' ', 0x07}}, 1, 1},
      {"WritingInColumn80WrapsAtOnce", Repeat('x', 80), {{80, 1, 'x', 0x07}, {1, 2, ' ', 0x07}}, 1, 2},
      {"Column79ThenLineEnd", Repeat('y', 79) + "\r\n", {{79, 1, 'y', 0x07}, {80, 1, ' ', 0x07}}, 1, 2},
      {"LineFeedOnRow25Scrolls", NumberedLines(25),
       {{1, 1, 'L', 0x07}, {2, 1, '2', 0x07}, {2, 24, '2', 0x07}, {3, 24, '5', 0x07}, {1, 25, ' ', 0x07}}, 1, 25},
      {"WrapOnTheLastRowScrolls", "\x1b[25;1H" + Repeat('z', 80), {{80, 24, 'z', 0x07}, {1, 25, ' ', 0x07}}, 1, 25},
      {"ControlBytesAreGlyphs", std::string("\x04\x01\x0c\x1a\t\x00\x7f", 7),
       {{1, 1, 0x04, 0x07}, {2, 1, 0x01, 0x07}, {3, 1, 0x0C, 0x07}, {4, 1, 0x1A, 0x07},
        {5, 1, 0x09, 0x07}, {6, 1, 0x00, 0x07}, {7, 1, 0x7F, 0x07}}, 8, 1},
      {"CrLfBsBelAreControls", "AB\bC\a\rD\n", {{1, 1, 'D', 0x07}, {2, 1, 'C', 0x07}, {3, 1, ' ', 0x07}}, 2, 2},
      {"BackspaceStopsAtColumnOne", "\b\bQ", {{1, 1, 'Q', 0x07}}, 2, 1},
      {"CursorPosition", "\x1b[5;10HP", {{10, 5, 'P', 0x07}}, 11, 5},
      {"CursorMovesStopAtTheEdges", "\x1b[30;90H", {}, 80, 25},
      {"CursorUpStopsAtRowOne", "\x1b[3;4H\x1b[9A", {}, 4, 1},
      {"CursorLeftStopsAtColumnOne", "\x1b[3;4H\x1b[99D", {}, 1, 3},
      {"KeyReassignmentSwallowed", "X\x1b[65;66pY", {{1, 1, 'X', 0x07}, {2, 1, 'Y', 0x07}, {3, 1, ' ', 0x07}}, 3, 1},
      {"QuotedKeyReassignmentSwallowed", "X\x1b[0;68;\"dir\";13pY",
       {{1, 1, 'X', 0x07}, {2, 1, 'Y', 0x07}, {3, 1, ' ', 0x07}}, 3, 1},
      {"StatusReportSwallowed", "\x1b[6nZ", {{1, 1, 'Z', 0x07}, {2, 1, ' ', 0x07}}, 2, 1},
      {"PrivateModeSwallowed", "\x1b[?25lW", {{1, 1, 'W', 0x07}, {2, 1, ' ', 0x07}}, 2, 1},
      {"PrivateSgrNotActedOn", "\x1b[?31mV", {{1, 1, 'V', 0x07}}, 2, 1},
      {"EscapeWithoutBracketShowsNeither", "\x1b" "cR", {{1, 1, 'R', 0x07}, {2, 1, ' ', 0x07}}, 2, 1},
  };
  return cases;
}

class ScreenModel : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenModel, BytesGiveCellsAndCursor) {
  const ScreenCase& c = GetParam();
  // A new screen for each case, so the expected cells and cursor come from its bytes alone,
  // starting at column 1 of row 1 in light grey on black.
  Screen screen;
  AnsiInterpreter ansi(screen);
  ansi.feed(c.bytes);
  for (const ExpectedCell& expected : c.cells) {
    const Screen::Cell& cell = screen.cell(expected.column, expected.row);
    EXPECT_EQ(int(cell.glyph), int(expected.glyph)) << "glyph at " << expected.column << "," << expected.row;
    EXPECT_EQ(int(cell.attribute), int(expected.attribute)) << "attribute at " << expected.column << "," << expected.row;
  }
  EXPECT_EQ(screen.cursorColumn(), c.cursorColumn);
  EXPECT_EQ(screen.cursorRow(), c.cursorRow);
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenModel, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// No byte of a swallowed sequence may land anywhere on the screen.
TEST(ScreenModelSequences, LeaveTheScreenBlank) {
  // The last entry has a parameter of 300 digits, more than an integer type can hold; it must be
  // swallowed up to its final letter and leave the colours alone.
  const std::vector<std::string> sequences = {
      "\x1b[65;66p", "\x1b[6n", "\x1b[?25l", "\x1b[0;68;\"dir\";13p", "\x1b[=7h", "\x1b[2;7;1r", "\x1b[>c",
      "\x1b[" + std::string(300, '1') + "m",
  };
  for (const std::string& sequence : sequences) {
    // Made anew for each sequence, so nothing one of them leaves behind can reach the next.
    Screen screen;
    AnsiInterpreter ansi(screen);
    ansi.feed(sequence);
    for (int row = 1; row <= Screen::kRows; ++row) {
      // substr(1) drops the escape byte, so that a failure message does not act on the terminal it
      // is printed to.
      ASSERT_EQ(screen.rowTextTrimmed(row), "") << "row " << row << " after " << sequence.substr(1);
    }
    // Blank rows alone would not show a sequence wrongly taken for a colour change, so the current
    // attribute is checked as well.
    EXPECT_EQ(screen.attribute(), Screen::kLightGreyOnBlack) << sequence.substr(1);
  }
}


// A row's trimmed text looks only at the columns written since the row was last blanked:
// every way a row is written or blanked must leave that text the full row's, trimmed.
struct TrimCase {
  const char* name;
  std::string bytes;
};

class ScreenTrim : public testing::TestWithParam<TrimCase> {};

TEST_P(ScreenTrim, MatchesFullRowsTrimmed) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  ansi.feed(GetParam().bytes);
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string full = screen.rowText(row);
    // On a row of blanks only, find_last_not_of returns npos; adding 1 wraps it to 0 and the whole
    // text is erased, which is the empty string wanted.
    full.erase(full.find_last_not_of(' ') + 1);
    EXPECT_EQ(screen.rowTextTrimmed(row), full) << "row " << row;
  }
}

// The cases move the end of a row's text both ways. Erasing from column 50 must keep "far" at
// columns 40 to 42, while erasing from column 4 of "abcdefgh" must leave "abc". Blanks that were
// really written are trimmed like untouched ones: "ab\b\bxy\b " ends as "x".
const TrimCase kTrimCases[] = {
    {"TextThenEraseInTheMiddle", "abcdefgh\x1b[1;4H\x1b[K"},
    {"EraseThenWriteFurtherRight", "abcdefgh\x1b[1;3H\x1b[K\x1b[1;20Hxyz"},
    {"EraseBeforeWrittenTextLeavesItsLeft", "\x1b[1;40Hfar\x1b[1;50H\x1b[K"},
    {"BlanksWrittenAtTheEnd", "word   \x1b[2;70H      "},
    {"FullRowWrapsOntoTheNext", Repeat('w', 85)},
    {"ScrolledRowsComeBackBlank", NumberedLines(30) + Repeat('z', 79)},
    {"ClearAfterText", "text\r\nmore\x1b[2Jafter"},
    {"BackspaceOverwrites", "ab\b\bxy\b "},
    {"CursorMovedUpIntoAnOldRow", NumberedLines(3) + "\x1b[2A\x1b[10Cback"},
    {"Column80Glyph", "\x1b[1;80H!"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScreenTrim, testing::ValuesIn(kTrimCases),
                         [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

}  // namespace
