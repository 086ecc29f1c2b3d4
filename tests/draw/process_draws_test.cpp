/*
 * Each test puts a ticket file and a counter file on disk, scripts the random source, runs the
 * whole nightly draw once and compares what is left behind: ticket bytes, raffle counters, console
 * lines and the winners log. The script must hold values in the order the draw asks for them,
 * which is one per raffle with sales and then nineteen digits. Schedules and prices go into the
 * shared door configuration before the run, because the run reads them from there. The last test
 * repeats the run with a failure placed at each file operation in turn, until one run completes.
 */
#include "draw/process_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "fakes/faulty_directory.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace draw_test {
namespace {

using Lines = std::vector<std::string>;

const std::string kPurgeLine = "Please wait...Deleting Old Tickets...";
const std::string kProcessLine = "Please wait...Processing Tickets...";
// Most log checks compare the file from its first byte, so this header has to match exactly,
// including the date and time taken from the fake clock. A test that moves the clock cannot reuse
// it.
const std::string kLogHeader =
    "DAZIZevude v1.0 log file created at 09:05:03 on March 7, 1996\r\n" + std::string(80, '\xc4') + "\r\n";

// Digits for kinds 1..5 in drawing order: daily 123, weekly 456, monthly 789,
// weekly JackPOT 01234, monthly JackPOT 56789.
const std::vector<uint32_t> kDigits{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Works on a copy, so the same ticket can serve as input and, with another state, as expected
// output. In these tests 1 is waiting, 2 lost and 4 won; 3 and 5 are removed by the purge before
// the draw.
Ticket With(Ticket ticket, uint8_t state) {
  ticket.state = state;
  return ticket;
}

// For raffle winners, whose pot is stored in the ticket when it is settled. Winners of the number
// games are expected with only their state changed, so they use With.
Ticket Paid(Ticket ticket, int32_t minutes, int32_t kbytes) {
  ticket.state = 4;
  ticket.minutes = minutes;
  ticket.kbytes = kbytes;
  return ticket;
}

// One winning ticket of every kind against kDigits, raffle number 1000 in both raffles.
std::vector<Ticket> OneWinnerOfEachKind() {
  // The order matters: tests index this list by position, with the two raffle tickets at 5 and 6,
  // and expect console and log lines in the same order.
  return {Pick(1, "Dan", "123"),   Pick(2, "Wes", "456"),     Pick(3, "Mona", "789"),     Pick(4, "Jack", "01234"),
          Pick(5, "Max", "56789"), Raffle(6, "Rafe", 1000), Raffle(7, "Molly", 1000)};
}

class ProcessDrawsTest : public DrawRunTest {
 protected:
  // Reads the door's configuration at the time of the call, so schedule and price changes have to
  // come before it.
  void Run() { ProcessDraws(door.platform, door.config); }
  // Copies bytes one for one, so owners with bytes from 0x80 up compare unchanged. Tests that
  // expect no log check that the path is absent instead of calling this.
  std::string WinnersLog() {
    const Bytes bytes = ReadFileBytes("WINNERS.LOG");
    return std::string(bytes.begin(), bytes.end());
  }
};

// --- what is drawn, and in which order ------------------------------------------------

struct DrawOrderCase {
  // The two next numbers are the ones the following raffle tickets would get, and numbering starts
  // at 1000, so next minus 1000 is the count sold. The asked list holds the range passed with each
  // random request, in order.
  const char* name;
  int32_t weeklyNext;
  int32_t monthlyNext;
  std::vector<uint32_t> asked;
};

class DrawOrder : public ProcessDrawsTest, public ::testing::WithParamInterface<DrawOrderCase> {};

TEST_P(DrawOrder, RafflesFirstThenNineteenDigits) {
  WriteTickets({});
  // The sold counts stay 0 here while the next numbers vary, which shows that the range of a
  // raffle draw comes from the next number and not from the sold count.
  WriteCounters(0, 0, GetParam().weeklyNext, GetParam().monthlyNext);
  // The script's length equals the number of requests expected; its values do not matter, since
  // only the ranges are compared.
  fake.random.script(Repeat(0, GetParam().asked.size()));
  Run();
  EXPECT_EQ(fake.random.asked(), GetParam().asked);
}

// With next numbers 1001 and 1010 the ranges are 1 and 10, asked weekly first. A raffle at 1000 or
// below makes no request at all, so the first request is then already a digit. The nineteen
// requests of range 10 are 3 + 3 + 3 + 5 + 5 digits.
INSTANTIATE_TEST_SUITE_P(
    Counts, DrawOrder,
    ::testing::Values(DrawOrderCase{"NoneSold", 1000, 1000, Repeat(10, 19)},
                      DrawOrderCase{"BothSold", 1001, 1010, Join({{1, 10}, Repeat(10, 19)})},
                      DrawOrderCase{"MonthlyOnly", 1000, 1003, Join({{3}, Repeat(10, 19)})},
                      DrawOrderCase{"BelowTheFirstNumber", -5, 999, Repeat(10, 19)},
                      DrawOrderCase{"SixtyFourThousandFiveHundredThirtySix", 65536, 1000, Join({{64536}, Repeat(10, 19)})},
                      // The draw counts in 16 bits: 65,536 tickets wrap to 0, which stands
                      // for the whole range, and 65,539 to 3.
                      DrawOrderCase{"CountWrapsToZero", 1000 + 65536, 1000, Join({{65536}, Repeat(10, 19)})},
                      DrawOrderCase{"CountWrapsPastTheLimit", 1000 + 65539, 1000, Join({{3}, Repeat(10, 19)})}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits are drawn leftmost first, in the order of the kinds.
TEST_F(ProcessDrawsTest, DigitsLeftmostFirst) {
  // The weekly and monthly tickets would stay unsettled on other days, and their digits would go
  // unchecked.
  ScheduleAllToday();
  // Rev holds the daily digits reversed, so he would win if they were drawn from the right. Wrong
  // holds the daily digits on a weekly ticket, so he would win if the kinds shared one set of
  // numbers.
  WriteTickets({Pick(1, "Dan", "123"), Pick(1, "Rev", "321"), Pick(2, "Wes", "456"), Pick(2, "Wrong", "123"),
                Pick(3, "Mona", "789"), Pick(4, "Jack", "01234"), Pick(5, "Max", "56789")});
  WriteCounters(0, 0, 1000, 1000);
  // Both next numbers are 1000, so no raffle draw comes first and the script starts directly with
  // the digits.
  fake.random.script(kDigits);
  Run();
  EXPECT_EQ(ConsoleLines(), (Lines{kPurgeLine, kProcessLine, "Dan - Daily Pick 3 - 123 - Winner!",
                                   "Rev - Daily Pick 3 - 321 - Loser.", "Wes - Weekly Pick 3 - 456 - Winner!",
                                   "Wrong - Weekly Pick 3 - 123 - Loser.", "Mona - Monthly Pick 3 - 789 - Winner!",
                                   "Jack - Weekly Super JackPOT - 01234 - Winner!",
                                   "Max - Monthly Super JackPOT - 56789 - Winner!", "Done!"}));
}

// Holds the three daily digits as drawn, leftmost first, and whether a ticket for 007 should win
// against them.
struct DigitsCase {
  std::vector<uint32_t> daily;
  bool wins;
};

class DoubleOhSeven : public ProcessDrawsTest, public ::testing::WithParamInterface<DigitsCase> {};

// 007 wins only against the same digits in the same order.
TEST_P(DoubleOhSeven, WinsOnlyInOrder) {
  WriteTickets({Pick(1, "Bond", "007")});
  WriteCounters(0, 0, 1000, 1000);
  // The three daily digits come first in the script; the other sixteen only have to be there for
  // the remaining kinds.
  fake.random.script(Join({GetParam().daily, Repeat(0, 16)}));
  Run();
  EXPECT_EQ(TicketsOnDisk(), Tickets({With(Pick(1, "Bond", "007"), GetParam().wins ? 4 : 2)}));
}

// The two middle cases use the same digits in another order, so a comparison by sum or by set
// would wrongly pass them. The last one checks that matching zeros alone are not enough.
INSTANTIATE_TEST_SUITE_P(Digits, DoubleOhSeven,
                         ::testing::Values(DigitsCase{{0, 0, 7}, true}, DigitsCase{{0, 7, 0}, false},
                                           DigitsCase{{7, 0, 0}, false}, DigitsCase{{0, 0, 0}, false}));

// --- which kinds are evaluated tonight ------------------------------------------------

// On every game's day all kinds are evaluated.
TEST_F(ProcessDrawsTest, AllKindsOnTheirDay) {
  ScheduleAllToday();
  WriteTickets(OneWinnerOfEachKind());
  // One ticket sold in each raffle means two raffle draws before the digits, hence the two leading
  // zeros in the script. A draw of 0 stands for ticket 1000, the number both raffle tickets carry.
  WriteCounters(1, 1, 1001, 1001);
  fake.random.script(Join({{0, 0}, kDigits}));
  Run();
  EXPECT_EQ(ConsoleLines(),
            (Lines{kPurgeLine, kProcessLine, "Dan - Daily Pick 3 - 123 - Winner!", "Wes - Weekly Pick 3 - 456 - Winner!",
                   "Mona - Monthly Pick 3 - 789 - Winner!", "Jack - Weekly Super JackPOT - 01234 - Winner!",
                   "Max - Monthly Super JackPOT - 56789 - Winner!", "Rafe - Weekly Raffle - Winner!",
                   "Molly - Monthly Raffle - Winner!", "Done!"}));
  std::vector<Ticket> expected = OneWinnerOfEachKind();
  for (Ticket& ticket : expected) ticket.state = 4;
  expected[5] = Paid(expected[5], 0, 0);  // one ticket sold at the all-zero prices
  expected[6] = Paid(expected[6], 0, 0);
  EXPECT_EQ(TicketsOnDisk(), Tickets(expected));
}

// Off their days only the daily game is evaluated.
TEST_F(ProcessDrawsTest, OffDaysOnlyDaily) {
  ScheduleNoneToday();
  std::vector<Ticket> tickets = OneWinnerOfEachKind();
  for (Ticket& ticket : tickets) ticket.filler = 0xEE;  // a ticket left waiting keeps its bytes exactly
  WriteTickets(tickets);
  WriteCounters(1, 1, 1001, 1001);
  // Both raffles are drawn although neither is evaluated tonight, so their two values must still
  // lead the script. Without them the daily digits would be taken from the wrong place.
  fake.random.script(Join({{0, 0}, kDigits}));
  Run();
  EXPECT_EQ(ConsoleLines(), (Lines{kPurgeLine, kProcessLine, "Dan - Daily Pick 3 - 123 - Winner!",
                                   "Wes - Weekly Pick 3 - 456 - Not Processed Today.",
                                   "Mona - Monthly Pick 3 - 789 - Not Processed Today.",
                                   "Jack - Weekly Super JackPOT - 01234 - Not Processed Today.",
                                   "Max - Monthly Super JackPOT - 56789 - Not Processed Today.",
                                   "Rafe - Weekly Raffle - Not Processed Today.",
                                   "Molly - Monthly Raffle - Not Processed Today.", "Done!"}));
  // Starts from the input bytes with the junk filler in every record, then overwrites only the
  // first record. The winner's expected bytes come from a fresh ticket, so its filler is the
  // default one and not 0xEE.
  Bytes expected = Tickets(tickets);
  Bytes winner = With(Pick(1, "Dan", "123"), 4).bytes();  // a settled ticket is written by the codec
  std::copy(winner.begin(), winner.end(), expected.begin());
  EXPECT_EQ(TicketsOnDisk(), expected);
}

// Without a configuration weekly games are drawn on Sundays, and monthly ones never.
TEST_F(ProcessDrawsTest, DefaultDays) {
  // No schedule helper is called, so the configuration keeps its defaults; March 10, 1996 is a
  // Sunday.
  DateTime sunday;
  sunday.year = 1996;
  sunday.month = 3;
  sunday.day = 10;
  sunday.hour = 23;
  fake.clock.set(sunday);
  WriteTickets(OneWinnerOfEachKind());
  WriteCounters(1, 1, 1001, 1001);
  fake.random.script(Join({{0, 0}, kDigits}));
  Run();
  EXPECT_EQ(ConsoleLines(),
            (Lines{kPurgeLine, kProcessLine, "Dan - Daily Pick 3 - 123 - Winner!", "Wes - Weekly Pick 3 - 456 - Winner!",
                   "Mona - Monthly Pick 3 - 789 - Not Processed Today.", "Jack - Weekly Super JackPOT - 01234 - Winner!",
                   "Max - Monthly Super JackPOT - 56789 - Not Processed Today.", "Rafe - Weekly Raffle - Winner!",
                   "Molly - Monthly Raffle - Not Processed Today.", "Done!"}));
  // The weekly pair starts again; the monthly period goes on.
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(0, 1, 1000, 1001));
}

// --- raffles ---------------------------------------------------------------------------

// A raffle with one ticket sold pays one ticket's price plus the prize.
TEST_F(ProcessDrawsTest, OneTicketRafflePot) {
  ScheduleAllToday();
  // Prices are indexed by kind minus one, so entry 5 belongs to kind 6. The first two fields are
  // the price of a ticket in minutes and kilobytes, the last two the fixed prize: 1 x 3 + 50 = 53
  // minutes and 1 x 7 + 60 = 67 kilobytes.
  door.config.prices[5] = PriceEntry{3, 7, 50, 60};
  WriteTickets({Raffle(6, "Rafe", 1000)});
  WriteCounters(1, 0, 1001, 1000);
  fake.random.script(Join({{0}, Repeat(0, 19)}));
  Run();
  EXPECT_EQ(fake.random.asked().front(), 1u);
  EXPECT_EQ(TicketsOnDisk(), Tickets({Paid(Raffle(6, "Rafe", 1000), 53, 67)}));
  EXPECT_EQ(WinnersLog(), kLogHeader + "March 7, 1996: WINNER : Rafe: Weekly Raffle : TicketNumber: 1000\r\n");
}

// Ten monthly tickets make the pot of ten prices and the prize.
TEST_F(ProcessDrawsTest, TenTicketRafflePot) {
  ScheduleAllToday();
  // Entry 6 belongs to kind 7. Ten tickets give 10 x 5 + 100 = 150 minutes and 10 x 20 + 0 = 200
  // kilobytes.
  door.config.prices[6] = PriceEntry{5, 20, 100, 0};
  std::vector<Ticket> tickets;
  for (int32_t n = 1000; n < 1010; ++n) tickets.push_back(Raffle(7, "M" + std::to_string(n), n));
  WriteTickets(tickets);
  WriteCounters(0, 10, 1000, 1010);
  // A draw of 3 picks ticket 1000 + 3 = 1003; the other nine tickets lose.
  fake.random.script(Join({{3}, Repeat(0, 19)}));
  Run();
  std::vector<Ticket> expected;
  for (const Ticket& ticket : tickets)
    expected.push_back(ticket.raffleNumber == 1003 ? Paid(ticket, 150, 200) : With(ticket, 2));
  EXPECT_EQ(TicketsOnDisk(), Tickets(expected));
  EXPECT_EQ(WinnersLog(), kLogHeader + "March 7, 1996: WINNER : M1003: Monthly Raffle : TicketNumber: 1003\r\n");
}

TEST_F(ProcessDrawsTest, PotWrapsIn32Bits) {
  ScheduleAllToday();
  // The smallest 32-bit value is spelt as a subtraction because 0x80000000 is an unsigned literal
  // where int has 32 bits, and negating it would leave it unsigned.
  door.config.prices[5] = PriceEntry{0x7FFFFFFF, -0x7FFFFFFF - 1, 0x7FFFFFFF, -1};
  WriteTickets({Raffle(6, "Rich", 1000)});
  // Two tickets are counted as sold although the file holds one. The pot follows the counters, not
  // the number of raffle tickets found in the file.
  WriteCounters(2, 0, 1002, 1000);
  fake.random.script(Join({{0}, Repeat(0, 19)}));
  Run();
  // 2 x 0x7FFFFFFF + 0x7FFFFFFF = 0x17FFFFFFD -> 0x7FFFFFFD; 2 x -2^31 - 1 = -2^32 - 1 -> -1.
  EXPECT_EQ(TicketsOnDisk(), Tickets({Paid(Raffle(6, "Rich", 1000), 0x7FFFFFFD, -1)}));
}

// A raffle number past the sixteen-bit count never wins.
TEST_F(ProcessDrawsTest, Past16BitCountNeverWins) {
  ScheduleAllToday();
  door.config.prices[5] = PriceEntry{5, 20, 0, 0};
  // High is 65538 past the first number, and the low sixteen bits of that are 2, the same as the
  // draw. It must still lose, so the comparison has to use the whole number.
  WriteTickets({Raffle(6, "Low", 1002), Raffle(6, "High", 1000 + 65536 + 2)});
  WriteCounters(65539, 0, 1000 + 65539, 1000);
  fake.random.script(Join({{2}, Repeat(0, 19)}));
  Run();
  // Only the draw's range is cut to sixteen bits, here from 65539 to 3. The pot is built from the
  // full 65539 tickets.
  EXPECT_EQ(TicketsOnDisk(), Tickets({Paid(Raffle(6, "Low", 1002), 65539 * 5, 65539 * 20),
                                      With(Raffle(6, "High", 1000 + 65536 + 2), 2)}));
}

// No raffle ticket sold draws number zero, so no ticket wins.
TEST_F(ProcessDrawsTest, NoSalesDrawsZero) {
  ScheduleAllToday();
  // Both tickets carry 1000, the number a draw of 0 would pick if tickets had been sold. They are
  // still settled as losers and do not stay waiting.
  WriteTickets({Raffle(6, "Stale", 1000), Raffle(7, "Old", 1000)});
  WriteCounters(0, 0, 1000, 1000);
  fake.random.script(Repeat(0, 19));
  Run();
  EXPECT_EQ(fake.random.asked(), Repeat(10, 19));
  EXPECT_EQ(TicketsOnDisk(), Tickets({With(Raffle(6, "Stale", 1000), 2), With(Raffle(7, "Old", 1000), 2)}));
  EXPECT_FALSE(PathExists("WINNERS.LOG"));
}

// The two schedule settings and the exact contents expected in the counters file after the run.
struct ResetCase {
  const char* name;
  uint8_t weeklyRaffleDay;
  uint8_t monthlyRaffleDate;
  Bytes counters;
};

class CounterResets : public ProcessDrawsTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(CounterResets, DayStartsANewPeriod) {
  door.config.weeklyRaffleDay = GetParam().weeklyRaffleDay;
  door.config.monthlyRaffleDate = GetParam().monthlyRaffleDate;
  WriteTickets({});
  WriteCounters(5, 7, 1005, 1007);
  // Both raffles have sales, so each case uses two raffle draws, even where neither raffle falls
  // on this day. The day decides only whether the counters start again.
  fake.random.script(Join({{0, 0}, Repeat(0, 19)}));
  Run();
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), GetParam().counters);
  EXPECT_EQ(ConsoleLines(), (Lines{kPurgeLine, kProcessLine, "Done!"}));
}

// Thursday and today's date are the matching days, and adding 1 moves a game off tonight. The
// middle cases show that one raffle's reset leaves the other's sold count and next number alone.
INSTANTIATE_TEST_SUITE_P(Days, CounterResets,
                         ::testing::Values(ResetCase{"Neither", kThursday + 1, kToday + 1, CounterBytes(5, 7, 1005, 1007)},
                                           ResetCase{"Weekly", kThursday, kToday + 1, CounterBytes(0, 7, 1000, 1007)},
                                           ResetCase{"Monthly", kThursday + 1, kToday, CounterBytes(5, 0, 1005, 1000)},
                                           ResetCase{"Both", kThursday, kToday, CounterBytes(0, 0, 1000, 1000)}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- tickets that are not settled tonight ----------------------------------------------

// The console of the run, with a hook that runs after each write: it lets a test change
// TICKETS.DAT on disk after the run has read a block and before it writes tickets back.
class HookedConsole : public ScreenConsole {
 public:
  std::function<void(std::string_view)> afterWrite;
  void writePlain(std::string_view text) override {
    // The text is passed on first, so the hook sees the console with it already written.
    ScreenConsole::writePlain(text);
    // The hook is empty until a test sets it, and calling an empty std::function throws.
    if (afterWrite) afterWrite(text);
  }
};

// The drawn tickets beside waiting ones, and a block of drawn tickets only, go to the new
// file with the bytes just read (junk in their unused bytes included).
TEST_F(ProcessDrawsTest, DrawnTicketsCopiedAsRead) {
  HookedConsole console;
  // The fixture's door is tied to its own console, so this test builds a platform around the
  // hooked one and a second door on top of it.
  Platform platform{fake.line, console, fake.clock, fake.random, fake.idler, console};
  Door run(platform);
  // Neither ticket is waiting, so their states must survive even though Won holds tonight's
  // winning digits.
  Ticket lost = With(Pick(1, "Lost", "999"), 2);
  Ticket won = With(Pick(1, "Won", "123"), 4);
  lost.filler = won.filler = 0x5A;
  std::vector<Ticket> before{Pick(1, "First", "123"), lost, won, Pick(1, "Last", "000")};
  while (before.size() < 4096) before.push_back(lost);
  before.push_back(won);  // the next block: nothing waiting in it
  WriteTickets(before);
  WriteCounters(0, 0, 1000, 1000);
  fake.random.script(kDigits);
  std::vector<std::string> shown;
  // The text is copied into a string because the view need not outlive the call.
  console.afterWrite = [&shown](std::string_view text) { shown.emplace_back(text); };
  ProcessDraws(run.platform, run.config);
  std::vector<Ticket> after = before;
  after[0] = With(Pick(1, "First", "123"), 4);
  after[3] = With(Pick(1, "Last", "000"), 2);
  EXPECT_EQ(TicketsOnDisk(), Tickets(after));
  // Stops the test before the indexes below could run past the end. Positions 3 and 4 follow the
  // two notices and the line for First.
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[3], "Lost - Already Processed.");
  EXPECT_EQ(shown[4], "Won - Already Processed.");
}

// A kind outside the games shows only its owner and is written back unchanged.
TEST_F(ProcessDrawsTest, UnknownKindKeptUnchanged) {
  // Kinds 0 and 8 lie just outside the valid range of 1 to 7 on either side.
  Ticket zero = Pick(0, "Zero", "123");
  Ticket eight = Pick(8, "Eight", "123");
  zero.filler = eight.filler = 0xC3;
  WriteTickets({zero, eight, Pick(1, "Next", "123")});
  WriteCounters(0, 0, 1000, 1000);
  fake.random.script(kDigits);
  Run();
  // The two unknown kinds do not end their line, so the next ticket's text continues on the same
  // row.
  EXPECT_EQ(ConsoleLines(), (Lines{kPurgeLine, kProcessLine, "Zero - Eight - Next - Daily Pick 3 - 123 - Winner!", "Done!"}));
  EXPECT_EQ(TicketsOnDisk(), Tickets({zero, eight, With(Pick(1, "Next", "123"), 4)}));
}

// --- the whole run as the sysop sees it ------------------------------------------------

// A run shows one line per ticket, after the purge.
TEST_F(ProcessDrawsTest, OneLinePerTicket) {
  door.config.weeklyPick3Day = kThursday + 2;
  door.config.weeklyRaffleDay = kThursday;
  door.config.monthlyRaffleDate = kToday;
  door.config.prices[5] = PriceEntry{1, 2, 3, 4};
  // Gone and Seen are in states 3 and 5, so the purge drops them and they appear neither on the
  // console nor in the new file. Bob holds winning digits but was settled earlier, so he must not
  // win again.
  WriteTickets({With(Pick(1, "Gone", "111"), 3), Pick(1, "Ann", "123"), With(Pick(1, "Bob", "123"), 2),
                Pick(2, "Cy", "456"), With(Raffle(6, "Seen", 1000), 5), Raffle(6, "Dee", 1001),
                Raffle(6, "Eve", 1000), Raffle(7, "Fay", 1000), With(Raffle(7, "Gil", 1000), 4)});
  WriteCounters(2, 0, 1002, 1000);
  // Only the weekly raffle has sales, so one raffle draw comes before the digits, and its 1 picks
  // ticket 1001. The monthly raffle is due but has no number drawn, which is why Fay loses with
  // ticket 1000.
  fake.random.script(Join({{1}, kDigits}));
  Run();
  EXPECT_EQ(ConsoleLines(),
            (Lines{kPurgeLine, kProcessLine, "Ann - Daily Pick 3 - 123 - Winner!", "Bob - Already Processed.",
                   "Cy - Weekly Pick 3 - 456 - Not Processed Today.", "Dee - Weekly Raffle - Winner!",
                   "Eve - Weekly Raffle - Loser.", "Fay - Monthly Raffle - Loser.", "Gil - Already Processed.",
                   "Done!"}));
  EXPECT_EQ(TicketsOnDisk(),
            Tickets({With(Pick(1, "Ann", "123"), 4), With(Pick(1, "Bob", "123"), 2), Pick(2, "Cy", "456"),
                     Paid(Raffle(6, "Dee", 1001), 2 * 1 + 3, 2 * 2 + 4), With(Raffle(6, "Eve", 1000), 2),
                     With(Raffle(7, "Fay", 1000), 2), With(Raffle(7, "Gil", 1000), 4)}));
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(0, 0, 1000, 1000));
  EXPECT_EQ(WinnersLog(), kLogHeader + "March 7, 1996: WINNER : Ann: Daily Pick 3 : Numbers: 123\r\n" +
                              "March 7, 1996: WINNER : Dee: Weekly Raffle : TicketNumber: 1001\r\n");
}

// An empty ticket file still resets the raffle on its day.
TEST_F(ProcessDrawsTest, EmptyFileStillResets) {
  door.config.weeklyRaffleDay = kThursday;
  door.config.monthlyRaffleDate = kToday + 1;
  WriteTickets({});
  WriteCounters(3, 4, 1003, 1004);
  // Two raffle draws are needed although the file holds no ticket, because the counters alone
  // decide whether a raffle is drawn.
  fake.random.script(Join({{0, 0}, Repeat(0, 19)}));
  Run();
  EXPECT_EQ(ConsoleLines(), (Lines{kPurgeLine, kProcessLine, "Done!"}));
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(0, 4, 1000, 1004));
  EXPECT_TRUE(TicketsOnDisk().empty());
}

// --- the winners log -------------------------------------------------------------------

TEST_F(ProcessDrawsTest, WinnerLinePerKind) {
  ScheduleAllToday();
  std::vector<Ticket> tickets = OneWinnerOfEachKind();
  tickets[0].owner = "Spacey  ";  // owners are logged as stored, trailing spaces and all
  WriteTickets(tickets);
  WriteCounters(1, 1, 1001, 1001);
  fake.random.script(Join({{0, 0}, kDigits}));
  Run();
  // Winners are logged in the order of the ticket file, and JackPOT numbers keep their leading
  // zero.
  EXPECT_EQ(WinnersLog(), kLogHeader + "March 7, 1996: WINNER : Spacey  : Daily Pick 3 : Numbers: 123\r\n" +
                              "March 7, 1996: WINNER : Wes: Weekly Pick 3 : Numbers: 456\r\n" +
                              "March 7, 1996: WINNER : Mona: Monthly Pick 3 : Numbers: 789\r\n" +
                              "March 7, 1996: WINNER : Jack: Weekly Super JackPOT : Numbers: 01234\r\n" +
                              "March 7, 1996: WINNER : Max: Monthly Super JackPOT : Numbers: 56789\r\n" +
                              "March 7, 1996: WINNER : Rafe: Weekly Raffle : TicketNumber: 1000\r\n" +
                              "March 7, 1996: WINNER : Molly: Monthly Raffle : TicketNumber: 1000\r\n");
}

// Owners with code page 437 letters (bytes from 0x80 up) win and are logged byte for byte.
TEST_F(ProcessDrawsTest, OwnersBeyondAsciiWin) {
  ScheduleAllToday();
  std::vector<Ticket> tickets = OneWinnerOfEachKind();
  tickets[1].owner = "J\x94rg M\x81ller";
  // The literal is split after \x80 because a hex escape takes in every hex digit that follows,
  // and the e would become part of it.
  tickets[5].owner = "\x80" "elik \x8fstr\x94m";
  WriteTickets(tickets);
  WriteCounters(1, 1, 1001, 1001);
  fake.random.script(Join({{0, 0}, kDigits}));
  Run();
  const std::string log = WinnersLog();
  EXPECT_NE(log.find("March 7, 1996: WINNER : J\x94rg M\x81ller: Weekly Pick 3 : Numbers: 456\r\n"), std::string::npos);
  EXPECT_NE(log.find("March 7, 1996: WINNER : \x80" "elik \x8fstr\x94m: Weekly Raffle : TicketNumber: 1000\r\n"),
            std::string::npos);
}

TEST_F(ProcessDrawsTest, NoWinnersNoLog) {
  WriteTickets({Pick(1, "Ann", "999")});
  WriteCounters(0, 0, 1000, 1000);
  fake.random.script(kDigits);
  Run();
  EXPECT_FALSE(PathExists("WINNERS.LOG"));
}

// A run without winners leaves an existing log alone.
TEST_F(ProcessDrawsTest, NoWinnersLeaveTheLog) {
  // These bytes lack the usual header, so adding one or starting the log afresh would show up in
  // the comparison.
  const Bytes earlier = {'o', 'l', 'd', '\r', '\n'};
  WriteFileBytes("WINNERS.LOG", earlier);
  WriteTickets({Pick(1, "Ann", "999")});
  WriteCounters(0, 0, 1000, 1000);
  fake.random.script(kDigits);
  Run();
  EXPECT_EQ(ReadFileBytes("WINNERS.LOG"), earlier);
}

// --- failures and scale ----------------------------------------------------------------

// Without the counters file the run ends after the purge.
TEST_F(ProcessDrawsTest, NoCountersEndsAfterPurge) {
  // Gone is there to show that the purge finished: the file left after the error no longer holds
  // it, while Ann is still waiting.
  WriteTickets({With(Pick(1, "Gone", "123"), 3), Pick(1, "Ann", "123")});
  try {
    Run();
    FAIL() << "the run went on without GAMEDATA.DAT";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, 2);
  }
  EXPECT_EQ(TicketsOnDisk(), Tickets({Pick(1, "Ann", "123")}));
  EXPECT_FALSE(PathExists("GAMEDATA.DAT"));
  // The counters are read before anything is drawn, so a run that stops there uses no random
  // number.
  EXPECT_TRUE(fake.random.asked().empty());
  EXPECT_EQ(ConsoleLines(), (Lines{kPurgeLine, kProcessLine}));
}

// Tickets across block boundaries are settled in place.
TEST_F(ProcessDrawsTest, SettlesAcrossBlocks) {
  // Three full blocks and a short one of five tickets, 12,293 in all.
  constexpr int kCount = 3 * 4096 + 5;
  // These are the first and last tickets of blocks, plus the last of the file, where a wrong
  // offset would show. None of them meets either modulo condition below, so all six stay waiting
  // daily tickets and win.
  const std::vector<int> winners{0, 4095, 4096, 8191, 8192, kCount - 1};
  std::vector<Ticket> before;
  std::vector<Ticket> after;
  for (int i = 0; i < kCount; ++i) {
    const bool wins = std::find(winners.begin(), winners.end(), i) != winners.end();
    Ticket ticket = Pick(1, "T" + std::to_string(i), wins ? "123" : "124");
    if (i % 5 == 3) ticket.state = 2;
    if (i % 7 == 6) ticket.kind = 2;  // not drawn tonight
    before.push_back(ticket);
    // Applied after the input copy is stored, so the two lists differ only in tickets the run
    // should settle. Weekly and already settled tickets stay equal in both.
    if (ticket.state == 1 && ticket.kind == 1) ticket.state = wins ? 4 : 2;
    after.push_back(ticket);
  }
  ScheduleNoneToday();
  WriteTickets(before);
  WriteCounters(0, 0, 1000, 1000);
  fake.random.script(kDigits);
  Run();
  EXPECT_EQ(TicketsOnDisk(), Tickets(after));
  std::string expectedLog = kLogHeader;
  for (int i : winners)
    if (after[i].state == 4) expectedLog += "March 7, 1996: WINNER : T" + std::to_string(i) + ": Daily Pick 3 : Numbers: 123\r\n";
  EXPECT_EQ(WinnersLog(), expectedLog);
}

// A crash at any file operation of a run never loses a live ticket, and never leaves a
// settled winner without its line in the log.
TEST(ProcessDrawsCrash, LoggedBeforeSettled) {
  // The mix covers two winners to log, one ticket to purge, one loser, and Dot, who won on an
  // earlier night and must not need a new log line.
  const std::vector<Ticket> tickets{Pick(1, "Ann", "123"), With(Pick(1, "Gone", "123"), 5), Pick(1, "Bob", "999"),
                                    Pick(1, "Cy", "123"), With(Pick(1, "Dot", "123"), 4)};
  for (int step = 1;; ++step) {
    // Keeps the loop from running forever if each step ends in an error.
    ASSERT_LT(step, 1000) << "the run never completed";
    // Each step gets its own directory, so leftovers of one crash cannot affect the next.
    TemporaryDirectory directory;
    FaultyDirectory faults;
    FakePlatform fake;
    Door door(fake.platform);
    WriteFileBytes("TICKETS.DAT", Tickets(tickets));
    WriteFileBytes("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
    fake.random.script(kDigits);
    // Armed once the input files are in place, so that the failure falls within the run, and
    // disarmed again before the results are read back.
    faults.failAfter(step);
    bool crashed = false;
    try {
      ProcessDraws(door.platform, door.config);
    } catch (const RunTimeError&) {
      crashed = true;
    }
    faults.failAfter(0);

    const Bytes onDisk = ReadFileBytes("TICKETS.DAT");
    const Bytes logBytes = PathExists("WINNERS.LOG") ? ReadFileBytes("WINNERS.LOG") : Bytes{};
    const std::string log(logBytes.begin(), logBytes.end());
    const bool oldFile = onDisk == Tickets(tickets);
    const Bytes purged = Tickets({tickets[0], tickets[2], tickets[3], tickets[4]});
    // A crash may leave either the whole unpurged file or a purged one of exactly four records;
    // other sizes mean that tickets were lost or cut short.
    ASSERT_TRUE(oldFile || onDisk.size() == purged.size()) << "crash at file operation " << step;
    if (!oldFile) {
      // Each live ticket is there, in its place, waiting or settled.
      for (std::size_t i = 0; i < 4; ++i) {
        const Bytes one(onDisk.begin() + 57 * i, onDisk.begin() + 57 * (i + 1));
        // The purge removed index 1, so records 1 to 3 of the new file come from tickets 2 to 4.
        Ticket live = i == 0 ? tickets[0] : tickets[i + 1];
        const bool waiting = one == live.bytes();
        const bool settled = one == With(live, live.numbers == "123" ? 4 : 2).bytes();
        EXPECT_TRUE(waiting || settled) << "ticket " << i << " after a crash at file operation " << step;
        // The state check leaves out Dot: her waiting and settled forms are identical, and this
        // run writes no line for her. For Ann and Cy, a settled record without a log line would
        // mean the ticket was saved before the log.
        if (live.state == 1 && live.numbers == "123" && settled) {
          EXPECT_NE(log.find("WINNER : " + live.owner + ": "), std::string::npos)
              << live.owner << " settled without a log line, crash at file operation " << step;
        }
      }
    }
    // The failure point now lies beyond the run's last file operation, so each earlier one has
    // been tried and the finished file can be checked in full.
    if (!crashed) {
      EXPECT_EQ(onDisk, Tickets({With(tickets[0], 4), With(tickets[2], 2), With(tickets[3], 4), tickets[4]}));
      break;
    }
  }
}

}  // namespace
}  // namespace draw_test
