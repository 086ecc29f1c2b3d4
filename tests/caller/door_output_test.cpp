/*
 * Checks what a door's output leaves in two places: the bytes sent to the caller through the
 * fossil driver, and the characters, colours and cursor on the local screen. A fake platform
 * records both, so each output test writes text and compares the two sides. The stripping table
 * comes first because it decides what both sides get when ANSI is off.
 */
#include "caller/door_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller/caller.h"
#include "fakes/fake_platform.h"
#include "machine/fossil_functions.h"

namespace {

// In a text-mode attribute the low four bits are the foreground, and 8 of them means bright: ANSI
// 36 with 1 gives 3 + 8 = 0x0B. ANSI 31 gives 4, since the two palettes number red differently.
constexpr uint8_t kGrey = 0x07;
constexpr uint8_t kBrightCyan = 0x0B;
constexpr uint8_t kRed = 0x04;

struct StripCase {
  std::string input;
  std::string expected;
};

class StripAnsiTest : public testing::TestWithParam<StripCase> {};

TEST_P(StripAnsiTest, RemovesSequences) {
  std::string text = GetParam().input;
  StripAnsi(text);
  EXPECT_EQ(text, GetParam().expected);
}

// A sequence runs from the escape to the first terminator letter, bracket or not, and everything
// between goes with it. In "\x1b[2;5fHello" the f ends nothing, so the H does, and "ello" is left.
// Without a terminator the cut runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Table, StripAnsiTest,
    testing::Values(StripCase{"\x1b[36;1mHello\x1b[0m", "Hello"},
                    StripCase{"\x1b[0m\x1b[2J", ""},                          // two adjacent sequences
                    StripCase{"a\x1b[31mb\x1b[0mc", "abc"},                   // text between them stays
                    StripCase{"\x1b[2;5fHello", "ello"},                      // f is no terminator
                    StripCase{"abc\x1b", "abc"},                              // ends in an escape
                    StripCase{"abc\x1b[31;1", "abc"},                         // no terminator at all
                    StripCase{"\x1b\x1b[0mX", "X"},                           // an escape inside is eaten
                    StripCase{"<\x1b[1A><\x1b[1B><\x1b[1C><\x1b[1D><\x1b[1H>", "<><><><><>"},
                    StripCase{"<\x1b[1J><\x1b[1K><\x1bm><\x1bs><\x1bu>", "<><><><><>"},
                    StripCase{"<\x1b[?7h>x!m>", "<>"},                        // h, M, S, U are no terminators
                    StripCase{"<\x1bMSUK>", "<>"},
                    StripCase{"no sequences", "no sequences"}));

TEST(StripAnsiTest, CopyLeavesTheOriginal) {
  std::string original = "\x1b[31mred";
  EXPECT_EQ(StripAnsiCopy(original), "red");
  EXPECT_EQ(original, "\x1b[31mred");
}

class DoorOutputTest : public testing::Test {
 protected:
  FakePlatform fake;
  Screen& screen = fake.screen();
  Platform& platform = fake.platform;
};

TEST_F(DoorOutputTest, AnsiTextKeepsColours) {
  SendText(platform, 1, true, "\x1b[36;1mHello\x1b[0m!");
  EXPECT_EQ(fake.line.sent(), "\x1b[36;1mHello\x1b[0m!");
  EXPECT_EQ(screen.rowTextTrimmed(1), "Hello!");
  for (int column = 1; column <= 5; ++column) EXPECT_EQ(screen.cell(column, 1).attribute, kBrightCyan);
  EXPECT_EQ(screen.cell(6, 1).attribute, kGrey);
  EXPECT_EQ(screen.cursorColumn(), 7);
  EXPECT_EQ(screen.cursorRow(), 1);
}

TEST_F(DoorOutputTest, NoAnsiStripsBothChannels) {
  SendText(platform, 1, false, "\x1b[36;1mHello\x1b[0m!");
  EXPECT_EQ(fake.line.sent(), "Hello!");
  EXPECT_EQ(screen.rowTextTrimmed(1), "Hello!");
  EXPECT_EQ(screen.cell(1, 1).attribute, kGrey);
}

// SendLine ends both channels with CR LF.
TEST_F(DoorOutputTest, SendLineEndsWithCrLf) {
  SendLine(platform, 1, true, "\x1b[31mHi");
  SendLine(platform, 1, false, "\x1b[31mHo");
  // An empty line still gets its CR LF, so three calls leave the cursor on row 4.
  SendLine(platform, 1, false, "");
  EXPECT_EQ(fake.line.sent(), "\x1b[31mHi\r\nHo\r\n\r\n");
  EXPECT_EQ(screen.rowTextTrimmed(1), "Hi");
  EXPECT_EQ(screen.cell(1, 1).attribute, kRed);
  EXPECT_EQ(screen.rowTextTrimmed(2), "Ho");
  EXPECT_EQ(screen.cell(1, 2).attribute, kRed);  // the colour set on line 1 is still on
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cursorRow(), 4);
}

// Port zero writes only the local screen.
TEST_F(DoorOutputTest, PortZeroIsLocalOnly) {
  SendText(platform, 0, true, "\x1b[36;1mHello");
  SendLine(platform, 0, true, " there");
  // The clear has to home the cursor and drop the bright cyan set above, or "after" would not
  // stand in row 1 in grey.
  ClearScreen(platform, 0);
  SendLine(platform, 0, false, "\x1b[31mafter");
  EXPECT_TRUE(fake.line.calls().empty());
  EXPECT_EQ(screen.rowTextTrimmed(1), "after");
  EXPECT_EQ(screen.cell(1, 1).attribute, kGrey);
}

TEST_F(DoorOutputTest, ClearIgnoresTheAnsiFlag) {
  Caller caller(platform);
  caller.session.commPort = 1;
  caller.session.ansi = false;
  // Leaves a blue background on, so the grey cells checked below prove that the clear resets the
  // colour as well as the text.
  SendText(platform, 1, true, "\x1b[44mblue background\r\nline 2\r\n\r\n");

  ClearScreen(caller);

  EXPECT_EQ(fake.line.sent(), "\x1b[44mblue background\r\nline 2\r\n\r\n\x1b[0m\x1b[2J\x1b[H\r\n");
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      ASSERT_EQ(screen.cell(column, row), (Screen::Cell{' ', kGrey})) << column << "," << row;
    }
  }
  EXPECT_EQ(screen.cursorColumn(), 1);  // the local clear comes after the line end
  EXPECT_EQ(screen.cursorRow(), 1);
}

// Sees where the local cursor is each time a character goes to the caller.
class WatchingDriver : public FossilDriver {
 public:
  WatchingDriver(FakeLine& line, const Screen& screen) : line_(line), screen_(screen) {}
  void interrupt14(Registers& registers) override {
    // The column is noted before the call is passed on, and only for transmits, so status calls
    // add no entries.
    if (registers.ah() == fossil::kTransmit) columnsAtSend.push_back(screen_.cursorColumn());
    line_.interrupt14(registers);
  }
  std::vector<int> columnsAtSend;

 private:
  FakeLine& line_;
  const Screen& screen_;
};

TEST_F(DoorOutputTest, RemoteIsWrittenFirst) {
  WatchingDriver driver(fake.line, screen);
  // Only the driver differs from the fixture's platform; local output still lands on the screen
  // being watched.
  Platform watched{driver, fake.console, fake.clock, fake.random, fake.idler, fake.console};
  SendText(watched, 1, true, "abc");
  SendLine(watched, 1, true, "d");
  // a, b and c go out while the cursor is still in column 1. Then d, CR and LF go out at column 4,
  // before any of the second text is drawn.
  EXPECT_EQ(driver.columnsAtSend, (std::vector<int>{1, 1, 1, 4, 4, 4}));
  EXPECT_EQ(screen.rowTextTrimmed(1), "abcd");
}

struct LineEndCase {
  size_t length;
  int column;
  int row;
};

class LocalWriteLineTest : public testing::TestWithParam<LineEndCase> {};

// The text and its line end share one 255-character text: the end is cut first.
TEST_P(LocalWriteLineTest, CutsTheLineEndPast255) {
  FakePlatform fake;
  WriteLocalAnsiLine(fake.platform, std::string(GetParam().length, 'x'));
  EXPECT_EQ(fake.screen().cursorColumn(), GetParam().column);
  EXPECT_EQ(fake.screen().cursorRow(), GetParam().row);
}

// With 80 columns, 253 characters fill three rows and 13 cells of row 4, and CR LF leads to row 5.
// At 254 only the CR fits, giving column 1 of row 4. At 255 neither fits, so the cursor stays
// behind cell 15, in column 16.
INSTANTIATE_TEST_SUITE_P(Lengths, LocalWriteLineTest,
                         testing::Values(LineEndCase{253, 1, 5},     // CR LF
                                         LineEndCase{254, 1, 4},     // CR only
                                         LineEndCase{255, 16, 4}));  // no line end

// Local output goes through the ANSI interpreter.
TEST_F(DoorOutputTest, LocalOutputIsInterpreted) {
  // The colour comes in a call of its own, so the interpreter must keep its state until the next
  // call writes the R.
  WriteLocalAnsi(platform, "\x1b[31m");
  WriteLocalAnsiChar(platform, 'R');
  WriteLocalAnsiChar(platform, 0x04);
  EXPECT_EQ(screen.rowTextTrimmed(1), "R\x04");
  EXPECT_EQ(screen.cell(1, 1).attribute, kRed);
  EXPECT_TRUE(fake.line.calls().empty());
}

}  // namespace
