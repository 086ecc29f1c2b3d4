/*
 * Puts six values straight into the door's account, queues the Enter that answers the closing
 * pause, and compares the complete output, colour codes included, so a changed dot or escape
 * sequence fails the test.
 */
#include "screens/account_status.h"

#include <gtest/gtest.h>

#include "games_fixture.h"

namespace {

// Account status shows the six values with their signs.
TEST_F(GamesTest, AccountStatusSixValues) {
  door.lottery.name = "John Doe  ";  // shown as stored, spaces and all
  door.lottery.timeBalance = -15;
  door.lottery.kbBalance = 2147483647;
  door.lottery.timeSpent = 30;
  door.lottery.kbSpent = 0;
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int;
  // with 2147483647 above, it checks both ends of the range in print.
  door.lottery.timeWon = -2147483647 - 1;
  door.lottery.kbWon = 7;
  type("\r");

  ShowAccountStatus(door);

  const std::string expected =
      kClear + Line("\x1b[36;1mAccount status for: \x1b[31mJohn Doe  \x1b[0m\x1b[36m") + Line(kRule79) + Line("") +
      Line("\x1b[36;1mAccount time balance\x1b[0m\x1b[36m............\x1b[31;1m-15\x1b[36m minute(s)") +
      Line("\x1b[36;1mAccount KByte balance\x1b[0m\x1b[36m...........\x1b[31;1m2147483647\x1b[36m KByte(s)") + Line("") +
      Line("\x1b[36;1mTotal time spent on tickets\x1b[0m\x1b[36m.....\x1b[31;1m30\x1b[36m minute(s)") +
      Line("\x1b[36;1mTotal KBytes spent on tickets\x1b[0m\x1b[36m...\x1b[31;1m0\x1b[36m KByte(s)") + Line("") +
      Line("\x1b[36;1mTotal time won\x1b[0m\x1b[36m..................\x1b[31;1m-2147483648\x1b[36m minute(s)") +
      Line("\x1b[36;1mTotal KBytes won\x1b[0m\x1b[36m................\x1b[31;1m7\x1b[36m KByte(s)") + Line("") + kPressEnter;
  EXPECT_EQ(sent(), expected);
}

}  // namespace
