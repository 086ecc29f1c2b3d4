/*
 * Checks the status bar that DrawStatusLine paints on row 24 of the local screen from the caller's
 * name and minutes left. The tests read back text, attributes and cursor, and make sure that the
 * neighbouring rows and the caller's line are not touched.
 */
#include "caller/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "caller/caller.h"
#include "fakes/fake_platform.h"

namespace {

// The high half of the attribute is the background, 7 for grey; the low half is the foreground, 1
// for blue and 4 for red.
constexpr uint8_t kBlueOnGrey = 0x71;
constexpr uint8_t kRedOnGrey = 0x74;

class StatusLineTest : public testing::Test {
 protected:
  FakePlatform fake;
  Caller caller{fake.platform};
  Screen& screen = fake.screen();
};

TEST_F(StatusLineTest, PaintsRow24CellByCell) {
  caller.session.callerName = "Jan Novak";
  caller.session.minutesLeft = 42;
  screen.moveCursor(1, 25);  // the rows around the bar are left alone
  screen.put("row 25 stays");
  screen.moveCursor(1, 23);
  screen.put("row 23 stays");

  DrawStatusLine(caller);

  // The name part fills 1 + 9 + 51 = 61 columns and the time part 19, which makes 80. The digits
  // follow 12 characters of the time part, so they stand in columns 74 to 78, the red ones below.
  const std::string expected = " Jan Novak" + std::string(51, ' ') + "Time Left: [00042] ";
  ASSERT_EQ(expected.size(), 80u);
  EXPECT_EQ(screen.rowText(24), expected);
  for (int column = 1; column <= 80; ++column) {
    const uint8_t attribute = column >= 74 && column <= 78 ? kRedOnGrey : kBlueOnGrey;
    EXPECT_EQ(screen.cell(column, 24).attribute, attribute) << "column " << column;
  }
  EXPECT_EQ(screen.rowTextTrimmed(23), "row 23 stays");
  EXPECT_EQ(screen.rowTextTrimmed(25), "row 25 stays");
  EXPECT_EQ(screen.cell(1, 25).attribute, Screen::kLightGreyOnBlack);
}

struct MinutesCase {
  int16_t minutesLeft;
  std::string text;
  std::string digits;
};

class StatusMinutesTest : public StatusLineTest, public testing::WithParamInterface<MinutesCase> {};

// Shows five digits of the minutes-left text.
TEST_P(StatusMinutesTest, ShowsFiveDigits) {
  caller.session.minutesLeft = GetParam().minutesLeft;
  DrawStatusLine(caller);
  // substr counts from 0, so 73 is column 74.
  EXPECT_EQ(screen.rowText(24).substr(73, 5), GetParam().digits);
  EXPECT_EQ(caller.minutesLeftText(), GetParam().text);
}

// Zeros go in front of the whole text, sign included: "-3" becomes "000-3".
INSTANTIATE_TEST_SUITE_P(Minutes, StatusMinutesTest,
                         testing::Values(MinutesCase{42, "42", "00042"}, MinutesCase{30000, "30000", "30000"},
                                         MinutesCase{-3, "-3", "000-3"}, MinutesCase{0, "0", "00000"},
                                         MinutesCase{-1234, "-1234", "-1234"},
                                         MinutesCase{-32768, "-3276", "-3276"}));  // cut to 5 characters

struct NameCase {
  size_t length;
  int spaces;  // between the name and "Time Left"
};

class StatusNameTest : public StatusLineTest, public testing::WithParamInterface<NameCase> {};

TEST_P(StatusNameTest, PadsTheNameToColumn61) {
  caller.session.callerName = std::string(GetParam().length, 'N');
  DrawStatusLine(caller);
  const std::string expected =
      " " + caller.session.callerName + std::string(GetParam().spaces, ' ') + "Time Left: [00000] ";
  EXPECT_EQ(screen.rowText(24), expected);
}

// Name and spaces together take 60 columns after the leading blank, so the time part stays in
// place: 0 + 60 and 35 + 25.
INSTANTIATE_TEST_SUITE_P(Names, StatusNameTest, testing::Values(NameCase{0, 60}, NameCase{35, 25}));

// The cursor goes back, and the colours end light grey on black.
TEST_F(StatusLineTest, CursorBackGreyOnBlack) {
  // The position is restored but these colours are not, so code that draws the bar in the middle
  // of coloured output must set its colours again.
  screen.setForeground(14);
  screen.setBackground(2);
  screen.moveCursor(17, 9);

  DrawStatusLine(caller);

  EXPECT_EQ(screen.cursorColumn(), 17);
  EXPECT_EQ(screen.cursorRow(), 9);
  EXPECT_EQ(screen.attribute(), Screen::kLightGreyOnBlack);
  fake.console.writePlain("x");
  EXPECT_EQ(screen.cell(17, 9), (Screen::Cell{'x', Screen::kLightGreyOnBlack}));
}

TEST_F(StatusLineTest, NothingReachesTheCaller) {
  // A real port is set, so that a stray send would show up as a driver call.
  caller.session.commPort = 1;
  DrawStatusLine(caller);
  EXPECT_TRUE(fake.line.calls().empty());
}

}  // namespace
