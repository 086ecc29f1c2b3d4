// The whole road of a ticket through the built programs, in one node directory: the sysop
// configures the lottery, a caller buys a Daily Pick 3 and a Weekly Raffle ticket, the
// nightly draw makes both win, the caller collects the prizes and moves them into his bank
// account (hanging up half-way once), and the next night's purge removes the tickets. After every step each file of
// the node is compared whole, so a write left out anywhere on the road shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "draw/bulletin_ansi.h"
#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "e2e/scripted_caller.h"
#include "fakes/record_bytes.h"
#include "session/door_screens.h"

namespace {

Bytes Ticket(uint8_t state, uint8_t kind, int32_t raffleNumber, int32_t minutes, int32_t kbytes,
             std::string_view numbers) {
  return TicketBytes("John Doe", state, kind, raffleNumber, minutes, kbytes, numbers);
}

Bytes Account(int32_t timeSpent, int32_t timeWon, int32_t kbSpent, int32_t kbWon, int32_t timeBalance,
              int32_t kbBalance) {
  return AccountBytes("John Doe", timeSpent, timeWon, kbSpent, kbWon, timeBalance, kbBalance);
}

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string DateStampOf(const Today& today) {
  return TwoDigits(today.month) + "-" + TwoDigits(today.day) + "-" + TwoDigits(today.year % 100);
}

// A bankbook entry of John Doe; "##:##" in the text stands for the clock of the transfer.
Bytes BankbookEntry(const Today& today, std::string_view text) {
  return BankbookBytes("John Doe", DateStampOf(today), text);
}

// `expected` with each '#' replaced by the digit that `actual` holds there (a '#' facing a
// non-digit stays and so fails the comparison): clock readings are matched by their shape.
std::string WithClockDigitsOf(const std::string& actual, std::string expected) {
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i)
    if (expected[i] == '#' && actual[i] >= '0' && actual[i] <= '9') expected[i] = actual[i];
  return expected;
}

// Every file of the node directory by name, but the door log every run appends to.
std::map<std::string, std::string> NodeFiles(const NodeDirectory& node) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(node.path())) {
    if (entry.path().filename() == "ZGAME.LOG") continue;
    files[entry.path().filename().string()] = node.read(entry.path().filename().string());
  }
  return files;
}

// The node holds exactly the files of `expected`, each byte for byte; in WINNERS.LOG and
// BANKBOOK.DAT a '#' stands for a clock digit, and DRAW.ANS is expected as its plain text.
void ExpectNodeFiles(const NodeDirectory& node, const std::map<std::string, std::string>& expected,
                     std::string_view step) {
  const std::map<std::string, std::string> actual = NodeFiles(node);
  std::vector<std::string> actualNames, expectedNames;
  for (const auto& [name, bytes] : actual) actualNames.push_back(name);
  for (const auto& [name, bytes] : expected) expectedNames.push_back(name);
  EXPECT_EQ(actualNames, expectedNames) << "after " << step;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) continue;
    const bool clocked = name == "WINNERS.LOG" || name == "BANKBOOK.DAT";
    const std::string shown =
        name == "DRAW.ANS" ? bulletin_test::StrippedOfWellFormedEscapes(found->second) : found->second;
    EXPECT_EQ(shown, clocked ? WithClockDigitsOf(found->second, bytes) : bytes) << name << " after " << step;
  }
}

// The draw run of the scripted-random build, playing `randomValues`.
RunResult DrawRun(const NodeDirectory& node, const char* randomValues) {
  setenv("ZGAME_TEST_RANDOM", randomValues, 1);
  RunResult result = RunBinary(ZGAME_SCRIPTED_RANDOM_BINARY, node.path(), {"/P"});
  unsetenv("ZGAME_TEST_RANDOM");
  return result;
}

const std::string kEsc = "\x1b";

// The draw bulletin of a night on which the daily game and the weekly raffle are drawn
// (`drawn`, their lines) and the others come tomorrow or on another date.
std::string RoadBulletin(const Today& today, int tomorrow, int date, const std::string& drawn) {
  static const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const std::string rule(79, '\xc4');
  const std::string monthly = " winning numbers are drawn on day #" + std::to_string(date) + " of each month.\r\n";
  const std::string weekly = std::string(" winning numbers are drawn every ") + kWeekdays[tomorrow] + "\r\n";
  return "DAZIZevude Lottery Games - Winning Numbers of " + LongDateOf(today) + "\r\n" + rule + "\r\n\r\n" + drawn +
         "\r\nNot drawn tonight:\r\n" + "Weekly Pick 3" + weekly + "Monthly Pick 3" + monthly + "Weekly Super JackPOT" +
         weekly + "Monthly Super JackPOT" + monthly + "Monthly Raffle" + monthly + "\r\n" + rule + "\r\n";
}

// From the sale through the draw into the bank, and out of the ticket file.
TEST(RoadOfATicket, FromSaleToPurge) {
  NodeDirectory node;
  const Today today = LocalToday();
  const char tomorrow = static_cast<char>((today.weekday + 1) % 7);
  const int notToday = today.day % 28 + 1;

  // The sysop's dialog: weekly Pick 3 and JackPOT tomorrow, the weekly raffle tonight, the
  // monthly games on another date; then the 28 amounts, each replacing its preset.
  const int amounts[28] = {5,   50,   6,  60,  7,  70,  100, 1000, 200, 2000, 300, 3000, 8,  80,
                           9,   90,   400, 4000, 500, 5000, 3,  30,   4,   40,   20,  200,  40, 400};
  std::string dialog{static_cast<char>('0' + tomorrow), static_cast<char>('0' + tomorrow),
                     static_cast<char>('0' + today.weekday)};
  for (int date = 0; date < 3; ++date) dialog += kEsc + std::to_string(notToday) + "\r";
  for (const int amount : amounts) dialog += kEsc + std::to_string(amount) + "\r";
  const RunResult configured = RunZgame(node.path(), {"/C"}, dialog);
  ASSERT_EQ(configured.exitCode, 0) << configured.errors;
  EXPECT_NE(configured.output.find("Configuration complete."), std::string::npos) << configured.output;

  const auto later = static_cast<uint8_t>(tomorrow);
  const auto date = static_cast<uint8_t>(notToday);
  std::map<std::string, std::string> files = {
      {"ZGAME.CFG", Text(Cat({{later, date, later, date, static_cast<uint8_t>(today.weekday), date},
                              PriceBytes(5, 50, 100, 1000), PriceBytes(6, 60, 200, 2000), PriceBytes(7, 70, 300, 3000),
                              PriceBytes(8, 80, 400, 4000), PriceBytes(9, 90, 500, 5000), PriceBytes(3, 30, 20, 200),
                              PriceBytes(4, 40, 40, 400)}))},
      {"GAMEDATA.DAT", Text(CounterBytes(0, 0, 1000, 1000))},
      {"TICKETS.DAT", ""},
  };
  ExpectNodeFiles(node, files, "the configuration");

  // The bank door's files: another caller before John Doe, and limits for level 10 before
  // John Doe's level 20, so the wrong record or level would show.
  const Bytes stranger = BankBytes("Jane Roe", 7, 70, 0x33, 0);
  files["DEPOSIT.DAT"] = Text(Cat({stranger, BankBytes("John Doe", 100, 1000, 0x44, 0)}));
  files["DEPOSIT.SEC"] = Text(Cat({LimitBytes(10, 1000, 10000, 0x66, 0x66), LimitBytes(20, 150, 1500, 0x77, 0x77)}));
  std::string bankConfig(304, '\0');
  for (std::size_t i = 0; i < bankConfig.size(); ++i) bankConfig[i] = static_cast<char>(i * 7 + 1);
  files["DEPOSIT.CFG"] = bankConfig;
  files["DORINFO1.DEF"] =
      "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nSpringfield\r\n1\r\n20\r\n60\r\n";
  for (const char* name : {"DEPOSIT.DAT", "DEPOSIT.SEC", "DEPOSIT.CFG", "DORINFO1.DEF"}) node.write(name, files[name]);

  // The sale: Daily Pick 3 472 for 5 minutes and 50 KBytes, a Weekly Raffle ticket for 3
  // and 30.
  {
    ScriptedCaller caller(node);
    caller.after("Select:", "p");
    caller.after("Select a game:", "a");
    caller.after("(d,w,m): ", "d");
    caller.after("1st number: ", "4");
    caller.after("2nd number: ", "7");
    caller.after("3rd number: ", "2");
    caller.after("Correct? [y,n]: ", "y");
    caller.after("Press ENTER to continue...", "\r");
    caller.after("Select a game:", "c");
    caller.after("(w,m): ", "w");
    caller.after("Press ENTER to continue...", "\r");
    caller.after("Select a game:", "-");
    caller.after("Select:", "q");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(caller.connection().wait(), 0) << caller.connection().errors();
  }
  files["DEPOSIT.DAT"] = Text(Cat({stranger, BankBytes("John Doe", 92, 920, 0x44, 0)}));
  files["GAMEDATA.DAT"] = Text(CounterBytes(1, 0, 1001, 1000));
  files["TICKETS.DAT"] = Text(Cat({Ticket(1, 1, 0, 5, 50, "472"), Ticket(1, 6, 1000, 3, 30, "")}));
  files["USERDATA.DAT"] = Text(Account(8, 0, 80, 0, 0, 0));
  // Each sale's change record, zeroed once the sale is whole: 42 bytes of header, the bank
  // record, counters and account each before and after (14 + 2 x 151, 14 + 2 x 16,
  // 14 + 2 x 60), the ticket's append (14 + 57) and the 4-byte sum.
  files["ZGINTENT.DAT"] = std::string(613, '\0');
  ExpectNodeFiles(node, files, "the sale");

  // Tonight's draw: weekly raffle random(1) = 0 gives 1000, then the 19 digits, the daily
  // Pick 3 first.
  const RunResult draw = DrawRun(node, "0  4 7 2  1 1 1  2 2 2  3 3 3 3 3  4 4 4 4 4");
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the test";
  EXPECT_EQ(draw.exitCode, 0) << draw.errors;
  EXPECT_EQ(draw.errors, "");
  EXPECT_EQ(OutputLines(draw.output),
            (std::vector<std::string>{"Please wait...Deleting Old Tickets...", "Please wait...Processing Tickets...",
                                      "John Doe - Daily Pick 3 - 472 - Winner!", "John Doe - Weekly Raffle - Winner!",
                                      "Done!"}));
  // The raffle pot: one ticket's price plus the configured extra prize.
  files["TICKETS.DAT"] = Text(Cat({Ticket(4, 1, 0, 5, 50, "472"), Ticket(4, 6, 1000, 1 * 3 + 20, 1 * 30 + 200, "")}));
  files["GAMEDATA.DAT"] = Text(CounterBytes(0, 0, 1000, 1000));
  const std::string longDate = LongDateOf(today);
  files["WINNERS.LOG"] = "DAZIZevude v1.0 log file created at ##:##:## on " + longDate + "\r\n" +
                         std::string(80, '\xc4') + "\r\n" + longDate +
                         ": WINNER : John Doe: Daily Pick 3 : Numbers: 472\r\n" + longDate +
                         ": WINNER : John Doe: Weekly Raffle : TicketNumber: 1000\r\n";
  files["DRAW.TXT"] = RoadBulletin(today, tomorrow, notToday,
                                   "Daily Pick 3 - winning numbers: 472\r\n"
                                   "   1 ticket evaluated, 1 winner\r\n"
                                   "   Winner: John Doe\r\n"
                                   "Weekly Raffle - winning ticket: 1000\r\n"
                                   "   1 ticket evaluated, 1 winner\r\n"
                                   "   Winner: John Doe\r\n"
                                   "   Pot paid: 23 minutes and 230 KBytes\r\n");
  files["DRAW.ANS"] = files["DRAW.TXT"];
  files["NIGHT.DAT"] = node.read("NIGHT.DAT");  // the draw's own tests decode it; no session touches it
  ExpectNodeFiles(node, files, "the draw");

  // The next call: the review credits both prizes and marks both tickets paid.
  {
    ScriptedCaller caller(node);
    caller.after("Select:", "r");
    caller.after("Press ENTER to continue...", "\r");
    caller.after("Select:", "q");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(caller.connection().wait(), 0) << caller.connection().errors();

    const std::string review =
        "r\r\n" + kClear +
        "\x1b[33;1mDaily Pick 3\x1b[36m                  Numbers: \x1b[31m472  \x1b[31;1m  WINNER!\r\n"
        "\x1b[36;1m   Time Won: \x1b[31m100 \x1b[36mminute(s)  KBytes Won: \x1b[31m1000\x1b[36m KByte(s).\x1b[0m\r\n"
        "\x1b[33;1mWeekly Raffle\x1b[36m           Ticket Number: \x1b[31m1000 \x1b[31;1m  WINNER!\r\n"
        "\x1b[36;1m   Time Won: \x1b[31m23 \x1b[36mminute(s)  KBytes Won: \x1b[31m230\x1b[36m KByte(s).\x1b[0m\r\n" +
        kPressEnter + "\r\n" + kClear;
    EXPECT_NE(caller.connection().received().find(review), std::string::npos) << caller.connection().received();
  }
  files["TICKETS.DAT"] = Text(Cat({Ticket(5, 1, 0, 5, 50, "472"), Ticket(5, 6, 1000, 23, 230, "")}));
  files["USERDATA.DAT"] = Text(Account(8, 100 + 23, 80, 1000 + 230, 123, 1230));
  ExpectNodeFiles(node, files, "the review");

  // The call after: the caller moves 40 of the 58 minutes that level 20 leaves room for,
  // then hangs up at the KBytes question. The minutes have left the lottery account and
  // reached the bank, and the bankbook says so.
  const std::string rule(70, '\xc4');
  const Bytes minutesEntries = Cat(
      {BankbookEntry(today, "[" + DateStampOf(today) + " - ##:##] DAZIZevude Lottery Games - Transfer In 40 minute(s)."),
       BankbookEntry(today, " [Account Balance] 132 minute(s) 920 Kbyte(s)"), BankbookEntry(today, rule)});
  {
    ScriptedCaller caller(node);
    caller.after("Select:", "t");
    caller.after("Enter the number of minutes that you want to transfer: \x1b[31;1m", "40\r");
    caller.after("Press ENTER to continue...", "\r");
    const std::string kbytesQuestion = "Enter the number of KBytes that you want to transfer: \x1b[31;1m";
    ASSERT_TRUE(caller.connection().waitFor(kbytesQuestion)) << caller.connection().received();
    caller.connection().hangUp();
    EXPECT_EQ(caller.connection().wait(), 5) << caller.connection().errors();
    if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the test";

    const std::string transfer =
        "t\r\n" + kClear +
        "\x1b[36;1mMaximum DADADadur Time Balance\x1b[0m\x1b[36m.....\x1b[31;1m150 \x1b[36mminute(s).\r\n"
        "\x1b[36;1mMaximum DADADadur KByte Balance\x1b[0m\x1b[36m....\x1b[31;1m1500 \x1b[36mKByte(s).\r\n"
        "\r\n"
        "\x1b[36;1mCurrent DADADadur Time Balance\x1b[0m\x1b[36m.....\x1b[31;1m92 \x1b[36mminute(s).\r\n"
        "\x1b[36;1mCurrent DADADadur KByte Balance\x1b[0m\x1b[36m....\x1b[31;1m920 \x1b[36mKByte(s).\r\n"
        "\r\n"
        "\x1b[36;1mCurrent DAZIZevude Time Balance\x1b[0m\x1b[36m....\x1b[31;1m123 \x1b[36mminute(s).\r\n"
        "\x1b[36;1mCurrent DAZIZevude KByte Balance\x1b[0m\x1b[36m...\x1b[31;1m1230 \x1b[36mKByte(s).\r\n"
        "\r\n"
        "\x1b[0m\x1b[36mYou may transfer up to \x1b[31;1m58\x1b[0m\x1b[36m minute(s) to your DADADadur account.\r\n"
        "\x1b[0m\x1b[36mYou may transfer up to \x1b[31;1m580\x1b[0m\x1b[36m KByte(s) to your DADADadur account.\r\n"
        "\r\n"
        "\x1b[0m\x1b[36mEnter the number of minutes that you want to transfer: \x1b[31;1m40\x1b[0m\r\n"
        "\x1b[31;1mTime has been transferred.\r\n" +
        kPressEnter + "\r\n" + "\x1b[0m\x1b[36m" + kbytesQuestion;
    EXPECT_NE(caller.connection().received().find(transfer), std::string::npos) << caller.connection().received();
  }
  files["USERDATA.DAT"] = Text(Account(8, 100 + 23, 80, 1000 + 230, 123 - 40, 1230));
  files["DEPOSIT.DAT"] = Text(Cat({stranger, BankBytes("John Doe", 92 + 40, 920, 0x44, 0)}));
  files["BANKBOOK.DAT"] = Text(minutesEntries);
  // The transfer's change record, longer than a sale's, zeroed: header 42, the account
  // (14 + 2 x 60) and bank record (14 + 2 x 151), three bankbook entries appended
  // (14 + 3 x 121), the sum 4.
  files["ZGINTENT.DAT"] = std::string(873, '\0');
  ExpectNodeFiles(node, files, "the minutes transfer and the hang-up");

  // He calls again, leaves the minutes where they are (18 would fit) and moves 500 of the
  // 580 KBytes.
  {
    ScriptedCaller caller(node);
    caller.after("Select:", "t");
    caller.after("Enter the number of minutes that you want to transfer: \x1b[31;1m", "\r");
    caller.after("Enter the number of KBytes that you want to transfer: \x1b[31;1m", "500\r");
    caller.after("Press ENTER to continue...", "\r");
    caller.after("Select:", "q");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(caller.connection().wait(), 0) << caller.connection().errors();
    if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the test";

    const std::string& received = caller.connection().received();
    for (const std::string_view line :
         {"\x1b[0m\x1b[36mYou may transfer up to \x1b[31;1m18\x1b[0m\x1b[36m minute(s) to your DADADadur account.\r\n",
          "\x1b[0m\x1b[36mYou may transfer up to \x1b[31;1m580\x1b[0m\x1b[36m KByte(s) to your DADADadur account.\r\n",
          "\x1b[31;1m500\x1b[0m\r\n\x1b[31;1mKBytes have been transferred.\r\n"})
      EXPECT_NE(received.find(line), std::string::npos) << line << "\nnot in:\n" << received;
    EXPECT_EQ(received.find("Time has been transferred."), std::string::npos) << received;
  }
  files["USERDATA.DAT"] = Text(Account(8, 100 + 23, 80, 1000 + 230, 123 - 40, 1230 - 500));
  files["DEPOSIT.DAT"] = Text(Cat({stranger, BankBytes("John Doe", 92 + 40, 920 + 500, 0x44, 0)}));
  files["BANKBOOK.DAT"] = Text(Cat(
      {minutesEntries,
       BankbookEntry(today, "[" + DateStampOf(today) + " - ##:##] DAZIZevude Lottery Games - Transfer In 500 KByte(s)."),
       BankbookEntry(today, " [Account Balance] 132 minute(s) 1420 Kbyte(s)"), BankbookEntry(today, rule)}));
  ExpectNodeFiles(node, files, "the KBytes transfer");

  // The next night: the purge drops both credited tickets; no raffle ticket was sold, so
  // only the 19 digits are drawn. A night is drawn once, so the night record's year (bytes
  // 5 and 6) goes back one, as a later day's run would find it.
  Bytes night = node.readBytes("NIGHT.DAT");
  ASSERT_GE(night.size(), 7u);
  const int year = night[5] | (night[6] << 8);
  night[5] = static_cast<uint8_t>(year - 1);
  night[6] = static_cast<uint8_t>((year - 1) >> 8);
  node.write("NIGHT.DAT", night);
  const RunResult nextDraw = DrawRun(node, "9 9 9  8 8 8  7 7 7  6 6 6 6 6  5 5 5 5 5");
  EXPECT_EQ(nextDraw.exitCode, 0) << nextDraw.errors;
  EXPECT_EQ(OutputLines(nextDraw.output), (std::vector<std::string>{"Please wait...Deleting Old Tickets...",
                                                              "Please wait...Processing Tickets...", "Done!"}));
  files["TICKETS.DAT"] = "";
  files["DRAW.TXT"] = RoadBulletin(today, tomorrow, notToday,
                                   "Daily Pick 3 - winning numbers: 999\r\n"
                                   "   0 tickets evaluated, no winners\r\n"
                                   "Weekly Raffle - no tickets sold\r\n"
                                   "   0 tickets evaluated, no winners\r\n");
  files["DRAW.ANS"] = files["DRAW.TXT"];
  EXPECT_NE(node.readBytes("NIGHT.DAT"), night) << "the next night is not recorded";
  files["NIGHT.DAT"] = node.read("NIGHT.DAT");
  ExpectNodeFiles(node, files, "the next draw");
}

}  // namespace
