/*
 * Plays purchases from the first key to the stored bytes. The keys of a run are queued beforehand,
 * the menu consumes them until the dash leaves it, and the tests then compare the caller's output,
 * the data files and the door's records in memory. setUpFiles must run before the menu, because it
 * gives the files and the door the same starting state. Two parameterized suites vary the balances
 * and the keys, and the last test makes storing fail at several points to check that a sale is
 * undone as a whole.
 */
#include "screens/purchase_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "data/door_log.h"
#include "games_fixture.h"
#include "fakes/faulty_directory.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace {

// The balances are the caller's at the time of drawing, so a menu redrawn after a sale needs the
// reduced ones. The 42 in the prompt is the number of minutes left that the base fixture gives the
// session.
std::string Menu(const std::string& time, const std::string& kb) {
  return Line("\x1b[31;1mPurchase Ticket\x1b[0m\x1b[36m") + Line(kRule79) + Line("\x1b[36;1mYour Bank Account:") +
         Line("\x1b[0m\x1b[36m     Time Balance: \x1b[31;1m" + time + "\x1b[0m\x1b[36m minute(s)") +
         Line("\x1b[0m\x1b[36m       KB Balance: \x1b[31;1m" + kb + "\x1b[0m\x1b[36m KByte(s)") + Line("") +
         Line("\x1b[36;1mAvailable Games:") + Line("") + Line("    \x1b[37;1m[\x1b[33ma\x1b[37m]\x1b[0m\x1b[36m Pick 3") +
         Line("    \x1b[37;1m[\x1b[33mb\x1b[37m]\x1b[0m\x1b[36m Super JackPOT") +
         Line("    \x1b[37;1m[\x1b[33mc\x1b[37m]\x1b[0m\x1b[36m Raffle") +
         Line("    \x1b[37;1m[\x1b[33md\x1b[37m]\x1b[0m\x1b[36m Ticket Prices/Prizes") + Line("") +
         Line("    \x1b[37;1m[\x1b[33mh\x1b[37m]\x1b[0m\x1b[36m Help") + Line("") +
         Line("    \x1b[37;1m[\x1b[33m-\x1b[37m]\x1b[0m\x1b[36m Main Menu") + Line("") +
         "\x1b[37;1m[\x1b[33m42\x1b[37m]\x1b[0m\x1b[36m Select a game:";
}

const std::string kPick3Prompt = "\x1b[35;1mDo you want a (D)aily, (W)eekly or (M)onthly Ticket? (d,w,m): \x1b[0m";
// Super JackPOT and Raffle have no daily draw, so their prompt leaves out the d, and a d typed
// there is ignored.
const std::string kTwoPeriodPrompt = "\x1b[35;1mDo you want a (W)eekly or (M)onthly Ticket? (w,m): \x1b[0m";

std::string NumberIntro(int count) {
  return Line("\x1b[31;1mYou must now choose your lottery numbers.") +
         Line("\x1b[0m\x1b[36mChoose \x1b[31;1m" + std::to_string(count) + "\x1b[0m\x1b[36m numbers.") +
         Line("Each number must be in the range of 0 through 9.");
}

std::string Confirm(const std::string& numbers) {
  return "\x1b[36;1mYour number: \x1b[31m" + numbers + "\x1b[36m.  Correct? [y,n]: \x1b[0m";
}

const std::string kRefusal =
    Line("\x1b[0m\x1b[36mSorry, you do not have enough time/KB in your bank account to purchase this") +
    Line("ticket.  Please deposit more time and KB into your account, and try again!");

class PurchaseTest : public GamesTest {
 protected:
  // The caller is record 1 in both account files; a stranger's record 0 must never change.
  void setUpFiles(int32_t bankTime, int32_t bankKb) {
    strangerBank = BankBytes("Jane Roe", 77, 777, 0x11);
    // Kept as a member so that tests can derive the expected record from it, or expect exactly
    // these bytes after a refund.
    callerBank = BankBytes("John Doe", bankTime, bankKb, 0x22);
    writeFile("DEPOSIT.DAT", Cat({strangerBank, callerBank}));
    // The door holds its own copy of the record and its position; index 1 is the second record in
    // the file, after the stranger's.
    setBank(callerBank, 1);
    strangerAccount = AccountBytes("Jane Roe", 1, 2, 3, 4, 5, 6);
    // The caller starts with 5 minutes and 50 KBytes already spent, so a sale has to add to the
    // totals: overwriting them with the price would show. The same two totals go into the door
    // below.
    writeFile("USERDATA.DAT", Cat({strangerAccount, AccountBytes("John Doe", 5, 0, 50, 0, 0, 0)}));
    door.lottery.timeSpent = 5;
    door.lottery.kbSpent = 50;
    door.lotteryIndex = 1;
    // In order: weekly raffle tickets sold, monthly raffle tickets sold, next weekly raffle
    // number, next monthly raffle number. The file gets the same four values as little-endian
    // 32-bit integers.
    door.counters = {3, 4, 1005, 1010};
    writeFile("GAMEDATA.DAT", Cat({Le32(3), Le32(4), Le32(1005), Le32(1010)}));
    writeFile("TICKETS.DAT", {});
  }

  Bytes strangerBank, callerBank, strangerAccount;
};

// A sale at exactly the price writes every file in order and redraws the menu.
TEST_F(PurchaseTest, SaleAtExactlyThePrice) {
  door.config.price(GameKind::DailyPick3) = {10, 100, 500, 5000};
  door.config.price(GameKind::WeeklyPick3) = {2, 20, 0, 0};
  door.config.price(GameKind::MonthlyPick3) = {3, 30, 0, 0};
  setUpFiles(10, 100);
  // Pick 3, daily, the digits 1, 2 and 3, yes to the confirmation, Enter for the pause after the
  // sale, and the dash to leave the redrawn menu.
  type("ad123y\r-");

  PurchaseMenu(door);

  const std::string expected =
      kClear + Menu("10", "100") + "a\r\n" + kClear + Line("\x1b[33;1mPick 3 Ticket\x1b[0m") +
      Line("\x1b[36;1mTicket price (Daily): 10 minute(s) and 100 KByte(s).") +
      Line("\x1b[36;1mTicket price (Weekly): 2 minute(s) and 20 KByte(s).") +
      Line("\x1b[36;1mTicket price (Monthly): 3 minute(s) and 30 KByte(s).") + kPick3Prompt + "d\r\n" +
      NumberIntro(3) + "Choose your 1st number: 1\r\n" + "Choose your 2nd number: 2\r\n" +
      "Choose your 3rd number: 3\r\n" + Confirm("123") + "y\r\n" + Line("\x1b[31;1mTicket Sold.\x1b[0m") +
      kPressEnter + kClear + Menu("0", "0") + "-\r\n" + kClear;
  EXPECT_EQ(sent(), expected);

  // Only the caller's two balances changed, to 0.
  Bytes callerAfter = callerBank;
  // Bytes 40 to 47 hold the two 32-bit balances, minutes before KBytes. The price equals the
  // balance, so both become 0 and the rest of the record must stay as it was.
  for (int i = 40; i < 48; ++i) callerAfter[i] = 0;
  EXPECT_EQ(file("DEPOSIT.DAT"), Cat({strangerBank, callerAfter}));
  // The counters are unchanged, 0x03ED being 1005 and 0x03F2 being 1010: a Pick 3 ticket uses no
  // raffle number.
  EXPECT_EQ(file("GAMEDATA.DAT"), Bytes({3, 0, 0, 0, 4, 0, 0, 0, 0xED, 0x03, 0, 0, 0xF2, 0x03, 0, 0}));
  // The 57 bytes of a ticket, spelled out. The owner is a length byte and 35 characters padded
  // with zeros, which puts the kind at offset 38, the raffle number at 39 and the chosen numbers,
  // again behind a length byte, at 51.
  EXPECT_EQ(file("TICKETS.DAT"),
            Bytes({8,    'J', 'o', 'h', 'n', ' ', 'D', 'o', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0,    0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,     // owner
                   0,    1,   1,                                                            // reserved, state, kind
                   0,    0,   0,   0,                                                       // raffle number
                   10,   0,   0,   0,                                                       // minutes paid
                   100,  0,   0,   0,                                                       // KBytes paid
                   3,    '1', '2', '3', 0,   0}));                                          // numbers
  // The price is added to what was spent before: 5 + 10 = 15 minutes and 50 + 100 = 150 KBytes.
  EXPECT_EQ(file("USERDATA.DAT"), Cat({strangerAccount, AccountBytes("John Doe", 15, 0, 150, 0, 0, 0)}));
  // The door's copy has to follow the file, because the redrawn menu shows its balances.
  EXPECT_EQ(door.bank.timeBalance(), 0);
  EXPECT_EQ(door.bank.kbBalance(), 0);
}

struct AffordCase {
  const char* name;
  int32_t timeCost, kbCost, bankTime, bankKb;
  bool sold;
};

class AffordabilityTest : public PurchaseTest, public ::testing::WithParamInterface<AffordCase> {};

// Refuses before any digit when either balance is below the price.
TEST_P(AffordabilityTest, RefusesBelowThePrice) {
  const AffordCase c = GetParam();
  door.config.price(GameKind::DailyPick3) = {c.timeCost, c.kbCost, 0, 0};
  setUpFiles(c.bankTime, c.bankKb);
  const Bytes bankBefore = file("DEPOSIT.DAT");
  const Bytes accountsBefore = file("USERDATA.DAT");
  const Bytes countersBefore = file("GAMEDATA.DAT");
  // A refused sale must not ask for digits: the Enter then answers its pause.
  type(c.sold ? "ad123y\r-" : "ad\r-");

  PurchaseMenu(door);

  // What the caller received after answering the period question; the 3 skips the echoed "d" and
  // its line end. This is the point where a sale goes on to the digits and a refusal turns back.
  const std::string afterPeriod = sent().substr(sent().find(kPick3Prompt + "d\r\n") + kPick3Prompt.size() + 3);
  if (c.sold) {
    // rfind with position 0 matches at the very start or not at all, so the digit prompt must come
    // directly after the period.
    EXPECT_EQ(afterPeriod.rfind(NumberIntro(3), 0), 0u);
    EXPECT_EQ(file("TICKETS.DAT").size(), 57u);
    EXPECT_EQ(door.bank.timeBalance(), c.bankTime - c.timeCost);
    EXPECT_EQ(door.bank.kbBalance(), c.bankKb - c.kbCost);
  } else {
    EXPECT_EQ(afterPeriod, kRefusal + kPressEnter + kClear +
                               Menu(std::to_string(c.bankTime), std::to_string(c.bankKb)) + "-\r\n" + kClear);
    EXPECT_EQ(file("DEPOSIT.DAT"), bankBefore);
    EXPECT_EQ(file("USERDATA.DAT"), accountsBefore);
    EXPECT_EQ(file("GAMEDATA.DAT"), countersBefore);
    EXPECT_TRUE(file("TICKETS.DAT").empty());
  }
}

// Each balance is compared with its own price, and equal is enough. A balance of -1 is below even
// a price of 0, so a free ticket is refused to an overdrawn account. With 50 minutes and 99 KBytes
// against a price of 10 and 100, the surplus of minutes does not make up for the missing KByte.
INSTANTIATE_TEST_SUITE_P(
    Balances, AffordabilityTest,
    ::testing::Values(AffordCase{"EqualToPrice", 10, 100, 10, 100, true},
                      AffordCase{"FreeTicketWithNothing", 0, 0, 0, 0, true},
                      AffordCase{"FreeTicketNegativeMinutes", 0, 0, -1, 0, false},
                      AffordCase{"FreeTicketNegativeKBytes", 0, 0, 0, -1, false},
                      AffordCase{"OneKByteShort", 10, 100, 50, 99, false},
                      AffordCase{"OneMinuteShort", 10, 100, 9, 500, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
  const char* name;
  const char* keys;  // the menu key and period key, with ignored keys around them
  std::string echoes;
  uint8_t kind;
  int32_t raffleNumber;
  const char* numbers;
};

class GameChoiceTest : public PurchaseTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Keys select game and period in either case, and echo in lower case.
TEST_P(GameChoiceTest, KeysInEitherCase) {
  const ChoiceCase c = GetParam();
  setUpFiles(100, 1000);
  type(c.keys);
  // A raffle ticket has no digits and so no confirmation; a "y" is typed only when the case has
  // numbers. The Enter and the dash then end the pause and the menu.
  type(std::string(c.numbers) + (*c.numbers ? "y" : "") + "\r-");

  PurchaseMenu(door);

  EXPECT_NE(sent().find(c.echoes), std::string::npos) << sent();
  const Bytes tickets = file("TICKETS.DAT");
  ASSERT_EQ(tickets.size(), 57u);
  EXPECT_EQ(tickets[38], c.kind);
  EXPECT_EQ(Bytes(tickets.begin() + 39, tickets.begin() + 43), Le32(c.raffleNumber));
  // The last six bytes: a length and room for five digits, so a Pick 3 ticket leaves two of them
  // zero and a raffle ticket has length 0.
  EXPECT_EQ(Bytes(tickets.begin() + 51, tickets.end()), Counted(5, c.numbers));
}

// The stray keys show what each prompt ignores. In "zxA.qw" the menu skips z and x and takes A,
// then the period prompt skips the dot and q and takes w, which gives kind 2. In "bdM" and "Cdw"
// the d is skipped because those games have no daily ticket.
INSTANTIATE_TEST_SUITE_P(
    Keys, GameChoiceTest,
    ::testing::Values(
        ChoiceCase{"UpperAThenLowerW", "zxA.qw",
                   "Select a game:a\r\n" + kClear + Line("\x1b[33;1mPick 3 Ticket\x1b[0m") +
                       Line("\x1b[36;1mTicket price (Daily): 0 minute(s) and 0 KByte(s).") +
                       Line("\x1b[36;1mTicket price (Weekly): 0 minute(s) and 0 KByte(s).") +
                       Line("\x1b[36;1mTicket price (Monthly): 0 minute(s) and 0 KByte(s).") + kPick3Prompt + "w\r\n" +
                       NumberIntro(3),
                   2, 0, "907"},
        ChoiceCase{"JackpotMonthly", "bdM",
                   kTwoPeriodPrompt + "m\r\n" + NumberIntro(5) + "Choose your 1st number: 1\r\n" +
                       "Choose your 2nd number: 3\r\n" + "Choose your 3rd number: 5\r\n" +
                       "Choose your 4th number: 7\r\n" + "Choose your 5th number: 9\r\n" + Confirm("13579") +
                       "y\r\n",
                   5, 0, "13579"},
        ChoiceCase{"RaffleWeeklyHasNoDigits", "Cdw", kTwoPeriodPrompt + "w\r\n" + Line("\x1b[31;1mTicket Sold.\x1b[0m"),
                   6, 1005, ""},
        ChoiceCase{"RaffleMonthly", "cM", kTwoPeriodPrompt + "m\r\n" + Line("\x1b[31;1mTicket Sold.\x1b[0m"), 7, 1010,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseTest, RaffleSaleRaisesCounters) {
  door.config.price(GameKind::MonthlyRaffle) = {4, 40, 0, 0};
  setUpFiles(100, 1000);
  type("cm\r-");

  PurchaseMenu(door);

  // Only the monthly pair moves: the count goes from 4 to 5 and the next number from 1010 to 1011
  // (0x03F3). The ticket below carries 1010, the value from before the increase.
  EXPECT_EQ(file("GAMEDATA.DAT"), Bytes({3, 0, 0, 0, 5, 0, 0, 0, 0xED, 0x03, 0, 0, 0xF3, 0x03, 0, 0}));
  EXPECT_EQ(file("TICKETS.DAT"), TicketBytes("John Doe", 1, 7, 1010, 4, 40, ""));
}

// Only digits advance, and No asks for all the digits again.
TEST_F(GamesTest, OnlyDigitsAdvance) {
  // Of these keys only 1, 2 and 3 count; even Enter and the dash, which have a meaning elsewhere
  // in the menu, are passed over and not echoed.
  type("q\r 1x2.-3");
  // The confirmation waits for yes or no in the same way: z and Enter do nothing, and n starts
  // again from the introduction with the earlier digits dropped.
  type("z\rn");
  type("456Y");

  ChooseNumbers(door, 3);

  const std::string expected = NumberIntro(3) + "Choose your 1st number: 1\r\n" + "Choose your 2nd number: 2\r\n" +
                               "Choose your 3rd number: 3\r\n" + Confirm("123") + "n\r\n" + NumberIntro(3) +
                               "Choose your 1st number: 4\r\n" + "Choose your 2nd number: 5\r\n" +
                               "Choose your 3rd number: 6\r\n" + Confirm("456") + "y\r\n";
  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(door.ticket.numbers.str(), "456");
}

TEST_F(PurchaseTest, PricesAndRulesFromMenu) {
  setUpFiles(1, 2);
  // The price pages take two Enters and the rules one, after which the dash leaves the menu.
  type("D\r\rh\r-");

  PurchaseMenu(door);

  const std::string& out = sent();
  // The screen is cleared twice in a row, once by the menu after the key and once by the page
  // itself, so both clears belong to the searched text.
  const size_t prices = out.find("Select a game:d\r\n" + kClear + kClear + Line("\x1b[33;1mPick 3:\x1b[36m Daily Tickets:"));
  const size_t rules = out.find("Select a game:h\r\n" + kClear + kClear + Line("Pick 3  - The Pick 3 Game simply allows you to pick three single digit"));
  EXPECT_NE(prices, std::string::npos);
  EXPECT_NE(rules, std::string::npos);
  EXPECT_LT(prices, rules);
}

// A ticket that cannot be stored is not sold: the bank record goes back to its bytes before
// the debit, the counters too (the raffle number is not used up, so the draw never picks a
// number without a ticket and the pot counts no ticket never sold), the door log says so,
// and the run ends with the ticket's error.
TEST_F(PurchaseTest, UnstoredTicketIsRefunded) {
  struct Case {
    const char* what;
    std::function<void(FaultyDirectory&)> breakTheTicket;
    int code;
    // Empty when the case removes the counter file, which leaves nothing to compare.
    Bytes counters;
  };
  const Case cases[] = {
      {"TICKETS.DAT cannot be written",
       [](FaultyDirectory&) { std::filesystem::create_directory(InTestDirectory("TICKETS.DAT")); },
       dos_error::kAccessDenied, Cat({Le32(3), Le32(4), Le32(1005), Le32(1010)})},
      // The sale's first growing write is the record of its change, the second the ticket.
      {"the disk fills up in the ticket", [](FaultyDirectory& faults) { faults.failAfter(2, FileFault::kShortWrite); },
       dos_error::kWriteError, Cat({Le32(3), Le32(4), Le32(1005), Le32(1010)})},
      {"the disk fills up in the record of the change",
       [](FaultyDirectory& faults) { faults.failAfter(1, FileFault::kShortWrite); },
       dos_error::kWriteError, Cat({Le32(3), Le32(4), Le32(1005), Le32(1010)})},
      {"GAMEDATA.DAT is gone", [](FaultyDirectory&) { std::filesystem::remove(InTestDirectory("GAMEDATA.DAT")); },
       dos_error::kFileNotFound, {}},
  };
  door.config.price(GameKind::MonthlyRaffle) = {4, 40, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case, so that its log begins with its own lines and no file of
    // the case before is left over.
    TemporaryDirectory node;
    FaultyDirectory faults;
    setUpFiles(100, 1000);
    // setUpFiles has just written an empty ticket file. It is removed so that the first case can
    // create a directory under that name, and so that the sale itself has to create the file in
    // the others.
    std::filesystem::remove(InTestDirectory("TICKETS.DAT"));
    fake.line.clearRecords();
    type("cm");
    // Faults are set after the files are written, so they hit the sale and not the preparation.
    c.breakTheTicket(faults);
    StartDoorLog(fake.clock, 0, "door");

    // Stays 0 if the menu returns normally, so a failure swallowed on the way does not pass as the
    // expected error.
    int code = 0;
    try {
      PurchaseMenu(door);
    } catch (const RunTimeError& error) {
      code = error.code;
    }
    StopDoorLog();
    faults.failAfter(0);

    EXPECT_EQ(code, c.code);
    EXPECT_EQ(file("DEPOSIT.DAT"), Cat({strangerBank, callerBank}));
    EXPECT_EQ(file("USERDATA.DAT"), Cat({strangerAccount, AccountBytes("John Doe", 5, 0, 50, 0, 0, 0)}));
    if (!c.counters.empty()) {
      EXPECT_EQ(file("GAMEDATA.DAT"), c.counters);
    }
    // The name may now be a directory, a file or nothing. If the sale did create the file, it must
    // be empty again: part of a ticket left by the short write would shift the records that
    // follow.
    if (std::filesystem::is_regular_file(InTestDirectory("TICKETS.DAT"))) {
      EXPECT_EQ(file("TICKETS.DAT"), Bytes{});
    }
    EXPECT_TRUE(NoChangeUnderWay(file("ZGINTENT.DAT")));
    EXPECT_EQ(sent().find("Ticket Sold."), std::string::npos);
    const Bytes log = file("ZGAME.LOG");
    const std::string logText(log.begin(), log.end());
    // The refusal must open the log. The reason after the colon differs from case to case, so it
    // is left out of the comparison, while the refund line is matched whole, from line end to line
    // end.
    EXPECT_EQ(logText.rfind("1996-03-07 09:05:03 - door purchase: ticket of John Doe not stored: ", 0), 0u) << logText;
    EXPECT_NE(logText.find("\n1996-03-07 09:05:03 - door purchase: price of 4 minute(s) and 40 KByte(s) returned to "
                           "the bank account of John Doe\n"),
              std::string::npos)
        << logText;
  }
}

}  // namespace
