#include "draw/draw_bulletin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bulletin_ansi.h"
#include "data/door_log.h"
#include "draw/process_draws.h"
#include "draw_fixture.h"
#include "fakes/faulty_directory.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace draw_test {
namespace {

using bulletin_test::ExpectBulletinShape;
using Lines = std::vector<std::string>;

// Digits for kinds 1..5 in drawing order: daily 123, weekly 456, monthly 789,
// weekly JackPOT 01234, monthly JackPOT 56789.
const std::vector<uint32_t> kDigits{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::string kRule(79, '\xc4');

Ticket Pick(uint8_t kind, std::string owner, std::string numbers, uint8_t state = 1) {
  Ticket ticket;
  ticket.owner = std::move(owner);
  ticket.kind = kind;
  ticket.numbers = std::move(numbers);
  ticket.state = state;
  return ticket;
}

Ticket Raffle(uint8_t kind, std::string owner, int32_t number) {
  Ticket ticket = Pick(kind, std::move(owner), "");
  ticket.raffleNumber = number;
  return ticket;
}

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class DrawBulletinTest : public DrawRunTest {
 protected:
  void Run() { ProcessDraws(door.platform, door.config); }
  std::string DrawText() { return Text(ReadFileBytes("DRAW.TXT")); }
  std::string DrawAnsi() { return Text(ReadFileBytes("DRAW.ANS")); }
};

// --- nights --------------------------------------------------------------------------

// A night of the daily game only names the days of the others.
TEST_F(DrawBulletinTest, DailyOnlyNamesOtherDays) {
  door.config.weeklyPick3Day = 5;
  door.config.monthlyPick3Date = 15;
  door.config.weeklyJackpotDay = 6;
  door.config.monthlyJackpotDate = 1;
  door.config.weeklyRaffleDay = 1;
  door.config.monthlyRaffleDate = 31;
  // Wes and Rafe hold tonight's weekly numbers, but their games are not drawn tonight; Old
  // was settled on an earlier night.
  WriteTickets({Pick(1, "Ann", "123"), Pick(1, "Bob", "321"), Pick(2, "Wes", "456"), Raffle(6, "Rafe", 1000),
                Pick(1, "Cy  ", "123"), Pick(1, "Old", "123", 2)});
  WriteCounters(1, 0, 1001, 1000);
  fake.random.script(Join({{0}, kDigits}));
  Run();

  const std::string text = "DAZIZevude Lottery Games - Winning Numbers of March 7, 1996\r\n" + kRule +
                           "\r\n"
                           "\r\n"
                           "Daily Pick 3 - winning numbers: 123\r\n"
                           "   3 tickets evaluated, 2 winners\r\n"
                           "   Winners: Ann, Cy\r\n"
                           "\r\n"
                           "Not drawn tonight:\r\n"
                           "Weekly Pick 3 winning numbers are drawn every Friday\r\n"
                           "Monthly Pick 3 winning numbers are drawn on day #15 of each month.\r\n"
                           "Weekly Super JackPOT winning numbers are drawn every Saturday\r\n"
                           "Monthly Super JackPOT winning numbers are drawn on day #1 of each month.\r\n"
                           "Weekly Raffle winning numbers are drawn every Monday\r\n"
                           "Monthly Raffle winning numbers are drawn on day #31 of each month.\r\n"
                           "\r\n" +
                           kRule + "\r\n";
  EXPECT_EQ(DrawText(), text);

  const std::string cyan = "\x1b[0m\x1b[36m";
  const std::string red = "\x1b[31;1m";
  const std::string yellow = "\x1b[33;1m";
  const std::string ansi =
      "\x1b[0m\x1b[2J\x1b[H\x1b[36;1mDAZIZevude Lottery Games - Winning Numbers of March 7, 1996\r\n" + red + kRule +
      "\r\n\r\n" + cyan + "Daily Pick 3 - winning numbers: " + red + "123\r\n" + cyan + "   " + red + "3" + cyan +
      " tickets evaluated, " + red + "2" + cyan + " winners\r\n" + cyan + "   Winners: " + yellow + "Ann" + cyan + ", " +
      yellow + "Cy\r\n\r\n\x1b[36;1mNot drawn tonight:\r\n" + cyan + "Weekly Pick 3 winning numbers are drawn every " +
      red + "Friday\r\n" + cyan + "Monthly Pick 3 winning numbers are drawn on day #" + red + "15" + cyan +
      " of each month.\r\n" + cyan + "Weekly Super JackPOT winning numbers are drawn every " + red + "Saturday\r\n" +
      cyan + "Monthly Super JackPOT winning numbers are drawn on day #" + red + "1" + cyan + " of each month.\r\n" +
      cyan + "Weekly Raffle winning numbers are drawn every " + red + "Monday\r\n" + cyan +
      "Monthly Raffle winning numbers are drawn on day #" + red + "31" + cyan + " of each month.\r\n\r\n" + red +
      kRule + "\r\n\x1b[0m";
  EXPECT_EQ(DrawAnsi(), ansi);
  ExpectBulletinShape(DrawAnsi(), DrawText());
}

TEST_F(DrawBulletinTest, NoRaffleTicketsSold) {
  ScheduleAllToday();
  WriteTickets({Pick(1, "Dan", "123"), Pick(2, "Wes", "456"), Pick(3, "Mona", "000"), Pick(2, "Wendy", "456"),
                Pick(4, "Jack", "01234")});
  WriteCounters(0, 0, 1000, 1000);
  fake.random.script(kDigits);
  Run();

  EXPECT_EQ(DrawText(), "DAZIZevude Lottery Games - Winning Numbers of March 7, 1996\r\n" + kRule +
                            "\r\n"
                            "\r\n"
                            "Daily Pick 3 - winning numbers: 123\r\n"
                            "   1 ticket evaluated, 1 winner\r\n"
                            "   Winner: Dan\r\n"
                            "Weekly Pick 3 - winning numbers: 456\r\n"
                            "   2 tickets evaluated, 2 winners\r\n"
                            "   Winners: Wes, Wendy\r\n"
                            "Monthly Pick 3 - winning numbers: 789\r\n"
                            "   1 ticket evaluated, no winners\r\n"
                            "Weekly Super JackPOT - winning numbers: 01234\r\n"
                            "   1 ticket evaluated, 1 winner\r\n"
                            "   Winner: Jack\r\n"
                            "Monthly Super JackPOT - winning numbers: 56789\r\n"
                            "   0 tickets evaluated, no winners\r\n"
                            "Weekly Raffle - no tickets sold\r\n"
                            "   0 tickets evaluated, no winners\r\n"
                            "Monthly Raffle - no tickets sold\r\n"
                            "   0 tickets evaluated, no winners\r\n"
                            "\r\n" +
                            kRule + "\r\n");
  ExpectBulletinShape(DrawAnsi(), DrawText());
}

// --- long lists of winners -----------------------------------------------------------

struct WinnersCase {
  const char* name;
  std::vector<std::string> owners;  // the winners in ticket order
  Lines shown;                      // the bulletin's lines after the counts line
};

std::vector<std::string> Numbered(const std::string& stem, int count, std::size_t width = 0) {
  std::vector<std::string> owners;
  for (int i = 0; i < count; ++i) {
    std::string owner = stem + std::to_string(i);
    if (width > owner.size()) owner += std::string(width - owner.size(), 'x');
    owners.push_back(owner);
  }
  return owners;
}

class WinnerLists : public ::testing::TestWithParam<WinnersCase> {};

// Winner lists wrap under the first name and count what does not fit.
TEST_P(WinnerLists, WrapAndCountTheRest) {
  DrawTally tally;
  for (const GameKind kind : {GameKind::DailyPick3, GameKind::WeeklyPick3, GameKind::MonthlyPick3,
                              GameKind::WeeklySuperJackpot, GameKind::MonthlySuperJackpot, GameKind::WeeklyRaffle,
                              GameKind::MonthlyRaffle})
    tally.game(kind).name = "Game";
  GameTally& daily = tally.game(GameKind::DailyPick3);
  daily.name = "Daily Pick 3";
  daily.drawnTonight = true;
  daily.digits = "123";
  for (const std::string& owner : GetParam().owners) {
    TicketRecord ticket;
    ticket.owner = owner;
    tally.countEvaluated(GameKind::DailyPick3);
    tally.countWinner(GameKind::DailyPick3, ticket);
  }
  GameConfig config;
  const DrawBulletin bulletin = ComposeDrawBulletin(tally, config, "September 30, 1996");
  ExpectBulletinShape(bulletin.ansi, bulletin.plain);

  Lines lines;
  for (std::size_t start = 0; start < bulletin.plain.size();) {
    const std::size_t end = bulletin.plain.find("\r\n", start);
    lines.push_back(bulletin.plain.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_GT(lines.size(), 6u);
  const auto first = lines.begin() + 5;  // title, rule, blank, game, counts
  const auto last = std::find(first, lines.end(), "");
  EXPECT_EQ(Lines(first, last), GetParam().shown);
}

const std::string k35(35, 'N');

INSTANTIATE_TEST_SUITE_P(
    Cases, WinnerLists,
    ::testing::Values(
        WinnersCase{"OneLongName", {k35}, {"   Winner: " + k35}},
        WinnersCase{"ThirtyWrapOnCommasAndSumUp",
                    Numbered("Winner Number ", 30),
                    {"   Winners: Winner Number 0, Winner Number 1, Winner Number 2, Winner Number 3,",
                     "            Winner Number 4, Winner Number 5, Winner Number 6, Winner Number 7,",
                     "            Winner Number 8, Winner Number 9, Winner Number 10 and 19 more"}},
        // Six names would fill three lines and leave the count for a fourth: one name gives
        // way to it.
        WinnersCase{"ANameGivesWayToTheCount",
                    {std::string(31, 'a'), std::string(31, 'b'), std::string(31, 'c'), std::string(31, 'd'),
                     std::string(31, 'e'), std::string(31, 'f'), std::string(31, 'g')},
                    {"   Winners: " + std::string(31, 'a') + ", " + std::string(31, 'b') + ",",
                     "            " + std::string(31, 'c') + ", " + std::string(31, 'd') + ",",
                     "            " + std::string(31, 'e') + " and 2 more"}},
        // More winners than the tally keeps names of: the count still covers them all.
        WinnersCase{"ThousandsOfWinners",
                    Numbered("W", 5000, 35),
                    {"   Winners: W0" + std::string(33, 'x') + ",",
                     "            W1" + std::string(33, 'x') + ",",
                     "            W2" + std::string(33, 'x') + " and 4997 more"}},
        // An owner's control bytes never reach a caller's terminal; trailing blanks go.
        WinnersCase{"ControlBytesInNames", {"Evil\x1b[2J", "Two\r\nLines", "Spaced   "},
                    {"   Winners: Evil?[2J, Two??Lines, Spaced"}},
        // What would start a BBS's own codes (pipe colours, @-codes, Ctrl-A, backquote) is
        // shown as a look-alike: the bar, the ordinal a, a question mark, an apostrophe.
        WinnersCase{"BbsCodesInNames", {"|07Red|15", "@USER@", "\x01""cBlink", "`Quoted`", "A|B"},
                    {"   Winners: \xb3""07Red\xb3""15, \xa6USER\xa6, ?cBlink, 'Quoted', A\xb3""B"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- failures and crashes ------------------------------------------------------------

// One night in a fresh directory: a daily winner, a raffle winner and a loser.
struct Night {
  Lines console;
  Bytes tickets;
  Bytes counters;
  Bytes winners;
  std::string ansi;
  std::string text;
  std::string doorLog;
  bool scratchLeft = false;  // a bulletin scratch file still there
};

// The door log is the process's own; a run that throws leaves it off, and the faults gone.
struct RunHooks {
  RunHooks(Clock& clock, int failAtOperation) {
    StartDoorLog(clock, 0, "draw");
    faults.failAfter(failAtOperation);
  }
  ~RunHooks() {
    faults.failAfter(0);
    StopDoorLog();
  }
  RunHooks(const RunHooks&) = delete;
  RunHooks& operator=(const RunHooks&) = delete;
  FaultyDirectory faults;
};

Night RunNight(const std::function<void()>& prepare, int failAtOperation = 0) {
  TemporaryDirectory directory;
  FakePlatform fake;
  Door door(fake.platform);
  door.config.weeklyRaffleDay = kThursday;
  WriteFileBytes("TICKETS.DAT", Tickets({Pick(1, "Dan", "123"), Raffle(6, "Rafe", 1000), Pick(1, "Lou", "999")}));
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(1, 0, 1001, 1000));
  fake.random.script(Join({{0}, kDigits}));
  prepare();
  {
    RunHooks hooks(fake.clock, failAtOperation);
    ProcessDraws(door.platform, door.config);  // a bulletin that fails never ends the run
  }

  Night night;
  for (int row = 1; row < fake.screen().cursorRow(); ++row) night.console.push_back(fake.screen().rowTextTrimmed(row));
  night.tickets = ReadFileBytes("TICKETS.DAT");
  night.counters = ReadFileBytes("GAMEDATA.DAT");
  night.winners = ReadFileBytes("WINNERS.LOG");
  const auto fileText = [](const char* name) {
    return std::filesystem::is_regular_file(InTestDirectory(name)) ? Text(ReadFileBytes(name)) : std::string();
  };
  night.ansi = fileText("DRAW.ANS");
  night.text = fileText("DRAW.TXT");
  night.doorLog = fileText("ZGAME.LOG");
  night.scratchLeft = std::filesystem::is_regular_file(InTestDirectory("DRAWANS!.TMP")) ||
                      std::filesystem::is_regular_file(InTestDirectory("DRAWTXT!.TMP"));
  return night;
}

struct BlockedCase {
  const char* name;
  const char* blocked;  // a directory stands where the file goes, so the rename fails
  const char* problem;
};

class BlockedBulletin : public ::testing::TestWithParam<BlockedCase> {};

// A blocked bulletin is logged and shown, and changes nothing else.
TEST_P(BlockedBulletin, ChangesNothingElse) {
  const Night undisturbed = RunNight([] {});
  const Night blocked = RunNight([] { std::filesystem::create_directory(InTestDirectory(GetParam().blocked)); });

  Lines expected = undisturbed.console;
  expected.insert(expected.end() - 1, GetParam().problem);  // just before "Done!"
  EXPECT_EQ(blocked.console, expected);
  EXPECT_EQ(blocked.doorLog, std::string("1996-03-07 09:05:03 - draw bulletin ") +
                                 (GetParam().problem + std::string("Bulletin ").size()) + "\n");
  EXPECT_EQ(blocked.tickets, undisturbed.tickets);
  EXPECT_EQ(blocked.counters, undisturbed.counters);
  EXPECT_EQ(blocked.winners, undisturbed.winners);
  EXPECT_FALSE(blocked.scratchLeft);
  // The other file is written all the same.
  const bool ansiBlocked = std::string(GetParam().blocked) == "DRAW.ANS";
  EXPECT_EQ(ansiBlocked ? blocked.text : blocked.ansi, ansiBlocked ? undisturbed.text : undisturbed.ansi);
  EXPECT_EQ(undisturbed.doorLog, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BlockedBulletin,
    ::testing::Values(
        BlockedCase{"Ansi", "DRAW.ANS", "Bulletin DRAW.ANS not written: run-time error 5: DRAWANS!.TMP: Is a directory"},
        BlockedCase{"Text", "DRAW.TXT", "Bulletin DRAW.TXT not written: run-time error 5: DRAWTXT!.TMP: Is a directory"},
        // The scratch file cannot be created where a directory holds its name.
        BlockedCase{"Scratch", "DRAWTXT!.TMP",
                    "Bulletin DRAW.TXT not written: run-time error 5: DRAWTXT!.TMP: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run stopped at any file operation of the bulletin, as a crash or a full disk would
// stop it, leaves last night's bulletin whole or tonight's whole, never a mix or a part.
TEST(DrawBulletinCrash, OldOrNewWhole) {
  const std::string lastNight = "last night's bulletin, longer than tonight's" + std::string(4000, '.') + "\r\n";
  const auto keepLastNight = [&] {
    WriteFileBytes("DRAW.ANS", BytesOf(lastNight));
    WriteFileBytes("DRAW.TXT", BytesOf(lastNight));
  };
  const Night tonight = RunNight(keepLastNight);
  ASSERT_NE(tonight.text, lastNight);

  bool sawLastNight = false;
  bool sawTonight = false;
  for (int step = 1;; ++step) {
    ASSERT_LT(step, 1000) << "the run never completed";
    Night night;
    try {
      night = RunNight(keepLastNight, step);
    } catch (const RunTimeError&) {
      continue;  // stopped before the bulletin: the draw's own crash tests cover that
    }
    EXPECT_TRUE(night.ansi == lastNight || night.ansi == tonight.ansi) << "DRAW.ANS, stop at operation " << step;
    EXPECT_TRUE(night.text == lastNight || night.text == tonight.text) << "DRAW.TXT, stop at operation " << step;
    EXPECT_FALSE(night.scratchLeft) << "stop at operation " << step;
    sawLastNight = sawLastNight || night.text == lastNight;
    sawTonight = sawTonight || night.text == tonight.text;
    if (night.console == tonight.console) break;  // no stop: the hook was never reached
  }
  EXPECT_TRUE(sawLastNight);
  EXPECT_TRUE(sawTonight);
}

}  // namespace
}  // namespace draw_test
