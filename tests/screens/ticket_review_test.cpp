/*
 * Runs ReviewTickets over small ticket and account files and compares the exact text sent to the
 * caller and the exact bytes left on disk. Keys are queued before the call, and each prompt takes
 * the next ones, so their order has to follow the dialog. Each ticket carries a state byte: a
 * review turns a loser from 2 to 3 and a winner from 4 to 5, and the step from 4 to 5 is the one
 * that credits a prize. The door's account in memory and USERDATA.DAT have to agree before a
 * review that credits something.
 */
#include "screens/ticket_review.h"

#include <gtest/gtest.h>

#include "games_fixture.h"

namespace {

// Each state text ends the line that the ticket's kind and number began, so a waiting or losing
// ticket takes one line of the page.
const std::string kNotProcessed = Line("\x1b[31;1m  Not Yet Processed\x1b[0m");
const std::string kLosing = Line("\x1b[31;1m  Losing Ticket.\x1b[0m");
const std::string kMorePrompt = "\x1b[35;1mMore? [Y,n]: \x1b[0m";

// A winner takes two lines, the second one for the prize, so it counts twice toward the 21 lines
// after which the pager asks.
std::string Winner(const std::string& minutes, const std::string& kbytes) {
  return Line("\x1b[31;1m  WINNER!") + Line("\x1b[36;1m   Time Won: \x1b[31m" + minutes +
                                             " \x1b[36mminute(s)  KBytes Won: \x1b[31m" + kbytes +
                                             "\x1b[36m KByte(s).\x1b[0m");
}

// The number field is five characters wide: three digits are followed by two spaces, while a
// five-digit jackpot number fills it. This helper therefore fits three-digit numbers alone.
std::string Daily(const std::string& numbers) {
  return "\x1b[33;1mDaily Pick 3\x1b[36m                  Numbers: \x1b[31m" + numbers + "  ";
}

class ReviewTest : public GamesTest {
 protected:
  // The stranger is record 0 and the caller record 1. A credit written at the wrong place would
  // disturb the stranger's six different values, which the comparisons of the whole file would
  // show.
  ReviewTest() {
    stranger = AccountBytes("Jane Roe", 1, 2, 3, 4, 5, 6);
    door.lotteryIndex = 1;
  }
  // The caller's record is built from door.lottery as it stands at this moment, so a test sets
  // those fields first. Changing them afterwards would leave memory and file apart.
  void writeAccounts() {
    writeFile("USERDATA.DAT", Cat({stranger, AccountBytes("John Doe", door.lottery.timeSpent, door.lottery.timeWon,
                                                          door.lottery.kbSpent, door.lottery.kbWon,
                                                          door.lottery.timeBalance, door.lottery.kbBalance)}));
  }
  Bytes stranger;
};

// Every state and kind of the caller's tickets, and what is written back.
TEST_F(ReviewTest, EveryStateAndKind) {
  // The last two numbers are the prize in minutes and KBytes. They differ from kind to kind, so a
  // prize looked up under the wrong kind shows in the output.
  door.config.price(GameKind::WeeklyPick3) = {1, 1, 11, 110};
  door.config.price(GameKind::MonthlyPick3) = {1, 1, 12, 120};
  door.config.price(GameKind::WeeklySuperJackpot) = {1, 1, 700, 7000};
  door.config.price(GameKind::MonthlySuperJackpot) = {1, 1, 800, 8000};
  door.config.price(GameKind::WeeklyRaffle) = {1, 1, 999, 9999};  // not what a raffle winner gets
  door.lottery.timeSpent = 20;
  door.lottery.kbSpent = 200;
  door.lottery.timeWon = 3;
  door.lottery.kbWon = 30;
  door.lottery.timeBalance = 3;
  door.lottery.kbBalance = 30;
  writeAccounts();
  // After the name come the state, the kind, the raffle number and the ticket's own minutes and
  // KBytes. A winning raffle ticket pays its own 44 and 440, a digit ticket never its 5 and 50.
  // Five single lines and three winners of two lines make 11, well short of the pager's 21, so one
  // Enter for the closing pause is enough.
  const std::vector<Bytes> before{
      TicketBytes("John Doe", 1, 1, 0, 5, 50, "123"),
      TicketBytes("Jane Roe", 4, 4, 0, 5, 50, "11111"),
      TicketBytes("John Doe   ", 2, 2, 0, 5, 50, "456"),  // trailing spaces still his
      TicketBytes("john doe", 4, 4, 0, 5, 50, "22222"),    // other case: not his
      TicketBytes("John Doe", 3, 3, 0, 5, 50, "789"),
      TicketBytes("John Doe", 4, 4, 0, 5, 50, "12345"),
      TicketBytes("John Doe", 5, 5, 0, 5, 50, "54321"),
      TicketBytes("John Doe", 4, 6, 1003, 44, 440, ""),
      TicketBytes("John Doe", 2, 7, 1000, 3, 30, ""),
      TicketBytes("John Doe", 9, 1, 0, 5, 50, "000"),  // damaged state: line left open
      TicketBytes("John Doe", 1, 2, 0, 5, 50, "999"),
  };
  Bytes all;
  for (const Bytes& ticket : before) all.insert(all.end(), ticket.begin(), ticket.end());
  writeFile("TICKETS.DAT", all);
  type("\r");

  ReviewTickets(door);

  const std::string lines =
      Daily("123") + kNotProcessed +
      "\x1b[33;1mWeekly Pick 3\x1b[36m                 Numbers: \x1b[31m456  " + kLosing +
      "\x1b[33;1mMonthly Pick 3\x1b[36m                Numbers: \x1b[31m789  " + kLosing +
      "\x1b[33;1mWeekly Super JackPOT\x1b[36m          Numbers: \x1b[31m12345" + Winner("700", "7000") +
      "\x1b[33;1mMonthly Super JackPOT\x1b[36m         Numbers: \x1b[31m54321" + Winner("800", "8000") +
      "\x1b[33;1mWeekly Raffle\x1b[36m           Ticket Number: \x1b[31m1003 " + Winner("44", "440") +
      "\x1b[33;1mMonthly Raffle\x1b[36m          Ticket Number: \x1b[31m1000 " + kLosing + Daily("000") +
      "\x1b[33;1mWeekly Pick 3\x1b[36m                 Numbers: \x1b[31m999  " + kNotProcessed;
  EXPECT_EQ(sent(), kClear + lines + kPressEnter);

  // Four of the eleven tickets change. The monthly jackpot already in state 5 is shown with its
  // 800 minutes but not paid again, so the caller's 3 minutes become 3 + 700 + 44 = 747 and his 30
  // KBytes become 30 + 7000 + 440 = 7470.
  std::vector<Bytes> after = before;
  after[2] = TicketBytes("John Doe   ", 3, 2, 0, 5, 50, "456");
  after[5] = TicketBytes("John Doe", 5, 4, 0, 5, 50, "12345");
  after[7] = TicketBytes("John Doe", 5, 6, 1003, 44, 440, "");
  after[8] = TicketBytes("John Doe", 3, 7, 1000, 3, 30, "");
  Bytes expectedTickets;
  for (const Bytes& ticket : after) expectedTickets.insert(expectedTickets.end(), ticket.begin(), ticket.end());
  EXPECT_EQ(file("TICKETS.DAT"), expectedTickets);
  // 700 + 44 minutes and 7000 + 440 KBytes, in the won totals and the balances alike.
  EXPECT_EQ(file("USERDATA.DAT"), Cat({stranger, AccountBytes("John Doe", 20, 747, 200, 7470, 747, 7470)}));

  // The second review shows the same lines, credits nothing and writes nothing.
  fake.line.clearRecords();
  // File and memory are both kept, because a credit made in memory alone would not show in the
  // file. Paying the same winners twice would take 747 minutes to 1491.
  const Bytes accountsAfterFirst = file("USERDATA.DAT");
  const LotteryAccount accountAfterFirst = door.lottery;
  type("\r");
  ReviewTickets(door);
  EXPECT_EQ(sent(), kClear + lines + kPressEnter);
  EXPECT_EQ(file("TICKETS.DAT"), expectedTickets);
  EXPECT_EQ(file("USERDATA.DAT"), accountsAfterFirst);
  EXPECT_EQ(door.lottery, accountAfterFirst);
}

// A digit ticket's prize is the configuration's at review time.
TEST_F(ReviewTest, PrizeAtReviewTime) {
  // The account starts at zero, so the totals written are the prize itself: 250 minutes from the
  // changed setting and the 1000 KBytes that were left alone.
  door.config.price(GameKind::DailyPick3) = {5, 50, 100, 1000};
  writeAccounts();
  writeFile("TICKETS.DAT", TicketBytes("John Doe", 4, 1, 0, 5, 50, "321"));
  door.config.price(GameKind::DailyPick3).timePrize = 250;  // the sysop changed it since the draw
  type("\r");

  ReviewTickets(door);

  EXPECT_EQ(sent(), kClear + Daily("321") + Winner("250", "1000") + kPressEnter);
  EXPECT_EQ(file("USERDATA.DAT"), Cat({stranger, AccountBytes("John Doe", 0, 250, 0, 1000, 250, 1000)}));
}

// The ticket file is not empty: it holds another caller's ticket, so it is the name check that
// keeps the page blank.
TEST_F(ReviewTest, NoTicketsShowsOnlyThePause) {
  writeFile("TICKETS.DAT", TicketBytes("Jane Roe", 1, 1, 0, 0, 0, "111"));
  type("\r");

  ReviewTickets(door);

  EXPECT_EQ(sent(), kClear + kPressEnter);
  EXPECT_EQ(fake.screen().rowTextTrimmed(1), "Press ENTER to continue...");
}

void WriteTickets(const std::vector<Bytes>& tickets) {
  Bytes all;
  for (const Bytes& ticket : tickets) all.insert(all.end(), ticket.begin(), ticket.end());
  WriteFileBytes("TICKETS.DAT", all);
}

// The pager after the 21st line takes Enter as yes and clears only the local screen.
TEST_F(ReviewTest, PagerAfter21Lines) {
  std::vector<Bytes> tickets(21, TicketBytes("John Doe", 1, 1, 0, 0, 0, "123"));
  tickets.push_back(TicketBytes("John Doe", 1, 1, 0, 0, 0, "456"));
  WriteTickets(tickets);
  // The first Enter answers the pager and the second the closing pause. With one line a ticket,
  // the prompt falls between the 21st and the 22nd.
  type("\r\r");

  ReviewTickets(door);

  std::string expected = kClear;
  for (int i = 0; i < 21; ++i) expected += Daily("123") + kNotProcessed;
  expected += kMorePrompt + "\r\r\n" + Daily("456") + kNotProcessed + kPressEnter;
  EXPECT_EQ(sent(), expected);
  // The local copy starts again at the top, under a fresh status line; the caller's scrolls.
  EXPECT_EQ(fake.screen().rowTextTrimmed(1), "Daily Pick 3                  Numbers: 456    Not Yet Processed");
  EXPECT_EQ(fake.screen().rowTextTrimmed(2), "Press ENTER to continue...");
  EXPECT_EQ(fake.screen().rowTextTrimmed(24).substr(0, 9), " John Doe");
}

// A pager right after the last ticket leads straight to the pause.
TEST_F(ReviewTest, PagerAfterTheLastTicket) {
  // The page is exactly full when the file ends, and the prompt is still asked, so the "y" has to
  // be queued ahead of the Enter for the pause.
  WriteTickets(std::vector<Bytes>(21, TicketBytes("John Doe", 3, 1, 0, 0, 0, "123")));
  type("y\r");

  ReviewTickets(door);

  std::string expected = kClear;
  for (int i = 0; i < 21; ++i) expected += Daily("123") + kLosing;
  EXPECT_EQ(sent(), expected + kMorePrompt + "y\r\n" + kPressEnter);
}

// Ten winners and a loser page after the eleventh, and No returns at once.
TEST_F(ReviewTest, TenWinnersAndALoser) {
  door.config.price(GameKind::DailyPick3) = {0, 0, 1, 2};
  writeAccounts();
  // Ten winners make 20 lines, one short of the prompt, and the loser's line is the 21st. The
  // winners are in state 5 and pay nothing, so any credit could come only from the last ticket,
  // which No must keep from being reached.
  std::vector<Bytes> tickets(10, TicketBytes("John Doe", 5, 1, 0, 0, 0, "123"));
  tickets.push_back(TicketBytes("John Doe", 3, 1, 0, 0, 0, "456"));
  tickets.push_back(TicketBytes("John Doe", 4, 1, 0, 0, 0, "789"));  // beyond the pager: untouched
  WriteTickets(tickets);
  const Bytes ticketsBefore = file("TICKETS.DAT");
  const Bytes accountsBefore = file("USERDATA.DAT");
  // The "x" is neither answer: it is dropped without an echo and the prompt goes on waiting. No
  // Enter is queued, because No also skips the closing pause.
  type("xN");

  ReviewTickets(door);

  std::string expected = kClear;
  for (int i = 0; i < 10; ++i) expected += Daily("123") + Winner("1", "2");
  expected += Daily("456") + kLosing + kMorePrompt + "n\r\n";
  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(file("TICKETS.DAT"), ticketsBefore);
  EXPECT_EQ(file("USERDATA.DAT"), accountsBefore);
  EXPECT_EQ(door.lottery.timeBalance, 0);
}

// Names with code page 437 letters (bytes from 0x80 up) own their tickets like any other:
// the winner is shown and credited, a name that differs in one such byte is not his.
TEST_F(ReviewTest, NamesBeyondAscii) {
  struct Case {
    const char* caller;
    const char* stored;
    const char* stranger;
  };
  // The first stored name has a space on both sides, so leading spaces must not count either. Some
  // literals are split after an escape because the next letter is a hex digit, such as "a" or "e",
  // and would be read as part of it.
  for (const Case& c : {Case{"J\x94rg M\x81ller", " J\x94rg M\x81ller ", "J\x94rg M\x9aller"},
                        Case{"Jos\x82 Pe\xa4" "a", "Jos\x82 Pe\xa4" "a", "Jos\x90 Pe\xa4" "a"},
                        Case{"\x80" "elik \x8fstr\x94m", "\x80" "elik \x8fstr\x94m", "\x87" "elik \x8fstr\x94m"},
                        Case{"\xff\xfe", "\xff\xfe", "\xfe\xff"}}) {
    SCOPED_TRACE(c.caller);
    TemporaryDirectory node;
    FakePlatform machine;
    Door caller(machine.platform);
    caller.session = door.session;
    caller.session.callerName = c.caller;
    caller.lottery.name = c.caller;
    caller.config.price(GameKind::DailyPick3) = {1, 1, 30, 300};
    WriteFileBytes("USERDATA.DAT", AccountBytes(c.caller));
    // The stranger's ticket comes first and is an unseen winner too. Taking it for the caller's
    // would print a line for 111 and credit 60 minutes in place of 30.
    WriteFileBytes("TICKETS.DAT", Cat({TicketBytes(c.stranger, 4, 1, 0, 1, 1, "111"),
                                       TicketBytes(c.stored, 4, 1, 0, 1, 1, "123")}));
    machine.line.type("\r");

    ReviewTickets(caller);

    EXPECT_EQ(machine.line.sent(), kClear + Daily("123") + Winner("30", "300") + kPressEnter);
    EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({TicketBytes(c.stranger, 4, 1, 0, 1, 1, "111"),
                                                 TicketBytes(c.stored, 5, 1, 0, 1, 1, "123")}));
    EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), AccountBytes(c.caller, 0, 30, 0, 300, 30, 300));
  }
}

}  // namespace
