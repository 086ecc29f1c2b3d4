/*
 * Plays the dialog that moves won minutes and KBytes into the bank account, checking the screen
 * text, both account files and the bankbook after each run. SetUpScene writes the files and fills
 * the door's copies of the caller's records; a test then queues the answers and calls
 * TransferWinnings. What may be moved is the smaller of what was won and the room left under the
 * maximum for the caller's security level. Some tests make disk and memory differ on purpose, to
 * tell which one was written, and others break the dialog off midway to check that the files still
 * agree.
 */
#include "screens/transfer_winnings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "games_fixture.h"
#include "fakes/faulty_directory.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace {

const std::string kMinutesPrompt = "\x1b[0m\x1b[36mEnter the number of minutes that you want to transfer: \x1b[31;1m";
const std::string kKbytesPrompt = "\x1b[0m\x1b[36mEnter the number of KBytes that you want to transfer: \x1b[31;1m";
// Each outcome text ends in the pause, so an answer that leads to one needs a further Enter in the
// queue before the next prompt can be answered.
const std::string kTimeMoved = Line("\x1b[31;1mTime has been transferred.") + kPressEnter;
const std::string kKbytesMoved = Line("\x1b[31;1mKBytes have been transferred.") + kPressEnter;
const std::string kTooMuchTime =
    Line("\x1b[33;1mYou may not transfer that much time.  No time has been transferred.") + kPressEnter;
const std::string kAccountFull =
    Line("\x1b[33;1mSorry, your DADADadur account is currently full.  You may not transfer any") +
    Line("time or Kbytes to your DADADadur account at this time.") + kPressEnter;
// The parentheses matter: with braces the string would hold two characters, the one with code 70
// and the 0xC4, instead of seventy.
const std::string kRule70(70, '\xc4');

// The echo is what the caller sees of his typing, followed by a colour reset and a line end. An
// empty answer still sends that line.
std::string Answer(const std::string& echo) { return echo + Line("\x1b[0m"); }

// The maximums come from DEPOSIT.SEC, the other four values from the door's copies of the bank and
// lottery records. This block is shown before the dialog decides whether there is anything to
// offer.
std::string Balances(int32_t maxTime, int32_t maxKb, int32_t bankTime, int32_t bankKb, int32_t lotteryTime,
                     int32_t lotteryKb) {
  auto line = [](const std::string& label, int32_t value, const std::string& unit) {
    return Line("\x1b[36;1m" + label + "\x1b[31;1m" + std::to_string(value) + " \x1b[36m" + unit);
  };
  return line("Maximum DADADadur Time Balance\x1b[0m\x1b[36m.....", maxTime, "minute(s).") +
         line("Maximum DADADadur KByte Balance\x1b[0m\x1b[36m....", maxKb, "KByte(s).") + Line("") +
         line("Current DADADadur Time Balance\x1b[0m\x1b[36m.....", bankTime, "minute(s).") +
         line("Current DADADadur KByte Balance\x1b[0m\x1b[36m....", bankKb, "KByte(s).") + Line("") +
         line("Current DAZIZevude Time Balance\x1b[0m\x1b[36m....", lotteryTime, "minute(s).") +
         line("Current DAZIZevude KByte Balance\x1b[0m\x1b[36m...", lotteryKb, "KByte(s).") + Line("");
}

// The arguments are the amounts already cut to the room in the bank, not the amounts won. A bank
// above its maximum gives 0 here, never a negative number.
std::string Offer(int32_t minutes, int32_t kbytes) {
  return Line("\x1b[0m\x1b[36mYou may transfer up to \x1b[31;1m" + std::to_string(minutes) +
              "\x1b[0m\x1b[36m minute(s) to your DADADadur account.") +
         Line("\x1b[0m\x1b[36mYou may transfer up to \x1b[31;1m" + std::to_string(kbytes) +
              "\x1b[0m\x1b[36m KByte(s) to your DADADadur account.") +
         Line("");
}

// The stamp is the fake clock's fixed date and time, so a change to the fixture's clock has to be
// followed here and in the dates of the bankbook entries.
std::string Stamp(const std::string& message) { return "[03-07-96 - 09:05] " + message; }

// The transaction entry, then the balance and rule entries that follow it for the
// current account's exact name.
Bytes EntryWithBalance(const std::string& message, int32_t minutes, int32_t kbytes) {
  // The minutes and KBytes are the bank's balances after the move, not the amount moved. Three
  // entries of 121 bytes make 363 for each completed transfer.
  return Cat({BankbookBytes("John Doe", "03-07-96", Stamp(message)),
              BankbookBytes("John Doe", "03-07-96",
                            " [Account Balance] " + std::to_string(minutes) + " minute(s) " + std::to_string(kbytes) +
                                " Kbyte(s)"),
              BankbookBytes("John Doe", "03-07-96", kRule70)});
}

// The stranger holds record 0 in both files, so the comparisons of whole files also show a write
// that landed on the wrong record.
const Bytes kStrangerBank = BankBytes("Jane Roe", 5, 55, 0x11);
const Bytes kStrangerAccount = AccountBytes("Jane Roe", 1, 2, 3, 4, 5, 6);

Bytes BankConfigBytes() {
  Bytes bytes(304);
  // The cast keeps the low byte, so the pattern wraps: index 100 gives 300 - 256 = 44.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  return bytes;
}

// The defaults leave room for 100 minutes and 1000 KBytes: level 20 allows 200 and 2000, less the
// 100 and 1000 in the bank. Level 10 comes first with lower limits, so falling back to the first
// record would show as 50 and 500. Named initializers have to keep the order of these members.
struct Scene {
  int32_t bankTime = 100, bankKb = 1000;
  int32_t lotteryTime = 0, lotteryKb = 0;
  std::string bankName = "John Doe";
  Bytes limits = Cat({LimitBytes(10, 50, 500), LimitBytes(20, 200, 2000)});
};

// The bank door's three files, both account files with the caller as record 1, and the
// door's in-memory copies of his records.
void SetUpScene(Door& door, const Scene& scene) {
  WriteFileBytes("DEPOSIT.CFG", BankConfigBytes());
  WriteFileBytes("DEPOSIT.SEC", scene.limits);
  const Bytes caller = BankBytes(scene.bankName, scene.bankTime, scene.bankKb, 0x22);
  WriteFileBytes("DEPOSIT.DAT", Cat({kStrangerBank, caller}));
  // The door gets the very bytes written to the file, filler included, so memory and disk start
  // out equal. Tests that need them to differ overwrite the files after this function has run.
  std::copy(caller.begin(), caller.end(), door.bank.raw.begin());
  door.bankIndex = 1;
  door.lottery.timeBalance = scene.lotteryTime;
  door.lottery.kbBalance = scene.lotteryKb;
  door.lotteryIndex = 1;
  WriteFileBytes("USERDATA.DAT",
                 Cat({kStrangerAccount, AccountBytes("John Doe", 0, 0, 0, 0, scene.lotteryTime, scene.lotteryKb)}));
}

// The filler 0x22 has to match the one in SetUpScene. Comparing the complete file then also proves
// that a transfer leaves the rest of the caller's bank record alone.
Bytes BankFileWith(const Scene& scene, int32_t time, int32_t kb) {
  return Cat({kStrangerBank, BankBytes(scene.bankName, time, kb, 0x22)});
}

Bytes AccountsWith(int32_t time, int32_t kb) {
  return Cat({kStrangerAccount, AccountBytes("John Doe", 0, 0, 0, 0, time, kb)});
}

class TransferTest : public GamesTest {};

// Nothing won shows one line below the menu and touches no file.
TEST_F(TransferTest, NothingWon) {
  // No scene is set up, so the directory starts empty and both lottery balances are zero. The
  // dialog ends before it looks for the bank's files.
  type("\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), Line("\x1b[31;1mYou do not have any time or KBytes to transfer!  First you have to WIN!") +
                        kPressEnter);
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));  // no bank file needed, none made
}

struct MissingCase {
  const char* missing;
  const char* line;
};

class MissingBankFileTest : public TransferTest, public ::testing::WithParamInterface<MissingCase> {};

// The first missing file is named, and nothing is written.
TEST_P(MissingBankFileTest, NamesTheFirstMissing) {
  // Ten won minutes are needed to get past the check for nothing to transfer, which comes before
  // the check for files.
  SetUpScene(door, Scene{.lotteryTime = 10});
  std::filesystem::remove(InTestDirectory(GetParam().missing));
  // In one of the cases DEPOSIT.DAT is itself the file removed, so it is read, and compared below,
  // only where it exists.
  const Bytes bankBefore = PathExists("DEPOSIT.DAT") ? file("DEPOSIT.DAT") : Bytes{};
  type("\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), kClear + Line(GetParam().line) + kPressEnter);
  EXPECT_EQ(fake.console.sysopNotes(),
            std::vector<std::string>{"ERROR.  Missing data file: " + std::string(GetParam().missing) + "."});
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(10, 0));
  if (PathExists("DEPOSIT.DAT")) {
    EXPECT_EQ(file("DEPOSIT.DAT"), bankBefore);
  }
  EXPECT_FALSE(PathExists("BANKBOOK.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingBankFileTest,
    ::testing::Values(MissingCase{"DEPOSIT.SEC", "\x1b[31;1mERROR.  Missing data file: DEPOSIT.SEC.  Please inform sysop."},
                      MissingCase{"DEPOSIT.CFG", "\x1b[31;1mERROR.  Missing data file: DEPOSIT.CFG.  Please inform sysop."},
                      MissingCase{"DEPOSIT.DAT", "\x1b[31;1mERROR.  Missing data file: DEPOSIT.DAT.  Please inform sysop."}));

// With all three missing, DEPOSIT.SEC is named first.
TEST_F(TransferTest, AllMissingNamesDepositSec) {
  // A single KByte is enough to get past the check for nothing won. SetUpScene is not called, so
  // none of the three files exists.
  door.lottery.kbBalance = 1;
  type("\r");
  TransferWinnings(door);
  EXPECT_EQ(sent(), kClear + Line("\x1b[31;1mERROR.  Missing data file: DEPOSIT.SEC.  Please inform sysop.") + kPressEnter);
}

// A transfer of part of the minutes writes both accounts and three bankbook entries.
TEST_F(TransferTest, PartOfTheMinutes) {
  const Scene scene{.lotteryTime = 25};
  SetUpScene(door, scene);
  // The first Enter ends the number and the second answers the pause. No KByte prompt follows,
  // because no KBytes were won.
  type("10\r\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), kClear + Balances(200, 2000, 100, 1000, 25, 0) + Offer(25, 0) + kMinutesPrompt + Answer("10") +
                        kTimeMoved);
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 110, 1000));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(15, 0));
  EXPECT_EQ(file("BANKBOOK.DAT"),
            EntryWithBalance("DAZIZevude Lottery Games - Transfer In 10 minute(s).", 110, 1000));
}

// Minutes then KBytes leave six bankbook entries.
TEST_F(TransferTest, MinutesThenKbytes) {
  const Scene scene{.lotteryTime = 25, .lotteryKb = 300};
  SetUpScene(door, scene);
  type("25\r\r300\r\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), kClear + Balances(200, 2000, 100, 1000, 25, 300) + Offer(25, 300) + kMinutesPrompt +
                        Answer("25") + kTimeMoved + kKbytesPrompt + Answer("300") + kKbytesMoved);
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 125, 1300));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(0, 0));
  // The first balance entry still shows 1000 KBytes, because the minutes are booked before the
  // KBytes are asked for. The second shows both moves: 100 + 25 = 125 minutes and 1000 + 300 =
  // 1300 KBytes.
  EXPECT_EQ(file("BANKBOOK.DAT"),
            Cat({EntryWithBalance("DAZIZevude Lottery Games - Transfer In 25 minute(s).", 125, 1000),
                 EntryWithBalance("DAZIZevude Lottery Games - Transfer In 300 KByte(s).", 125, 1300)}));
}

// A stored bank name that only matches trimmed gets the transaction entry alone.
TEST_F(TransferTest, TrimmedNameMatchEntryAlone) {
  // The trailing space makes the stored name differ from the caller's. The minutes still move, but
  // the balance and rule entries are left out, so the bankbook holds one entry instead of three.
  const Scene scene{.lotteryTime = 25, .bankName = "John Doe "};
  SetUpScene(door, scene);
  type("10\r\r");

  TransferWinnings(door);

  EXPECT_EQ(file("BANKBOOK.DAT"),
            BankbookBytes("John Doe", "03-07-96", Stamp("DAZIZevude Lottery Games - Transfer In 10 minute(s).")));
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 110, 1000));
}

// The echo has its own field because letters come back in lower case. An answer that neither moves
// anything nor is refused gets no message and no pause.
struct AnswerCase {
  const char* name;
  const char* typed;
  const char* echo;
  int32_t moved;   // minutes moved
  bool refused;
};

class MinutesAnswerTest : public TransferTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MinutesAnswerTest, MovesNoMoreThanAllowed) {
  const AnswerCase c = GetParam();
  // The 7 KBytes are there so that the KByte prompt always follows, which shows that the dialog
  // goes on after any answer about minutes.
  const Scene scene{.lotteryTime = 40, .lotteryKb = 7};
  SetUpScene(door, scene);
  type(std::string(c.typed) + "\r");
  // The pause comes only after a message, so its Enter is queued only then, ahead of the one for
  // the KByte prompt.
  if (c.moved > 0 || c.refused) type("\r");
  type("\r");  // the KBytes prompt, answered with nothing

  TransferWinnings(door);

  std::string outcome;
  if (c.moved > 0) outcome = kTimeMoved;
  if (c.refused) outcome = kTooMuchTime;
  EXPECT_EQ(sent(), kClear + Balances(200, 2000, 100, 1000, 40, 7) + Offer(40, 7) + kMinutesPrompt + Answer(c.echo) +
                        outcome + kKbytesPrompt + Answer(""));
  EXPECT_EQ(door.bank.timeBalance(), 100 + c.moved);
  EXPECT_EQ(door.lottery.timeBalance, 40 - c.moved);
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 100 + c.moved, 1000));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(40 - c.moved, 7));
  if (c.moved > 0) {
    EXPECT_EQ(file("BANKBOOK.DAT"),
              EntryWithBalance("DAZIZevude Lottery Games - Transfer In " + std::to_string(c.moved) + " minute(s).",
                               100 + c.moved, 1000));
  } else {
    EXPECT_FALSE(PathExists("BANKBOOK.DAT"));
  }
}

// Of 40 minutes won, 40 may go and 41 are refused. A dollar sign starts a hexadecimal number: $1E
// is 16 + 14 = 30, which leaves 10 in the lottery. The first field becomes part of the test's
// name, where GoogleTest does not accept spaces or signs.
INSTANTIATE_TEST_SUITE_P(Answers, MinutesAnswerTest,
                         ::testing::Values(AnswerCase{"Exactly", "40", "40", 40, false},
                                           AnswerCase{"OneMore", "41", "41", 0, true},
                                           AnswerCase{"Empty", "", "", 0, false},
                                           AnswerCase{"Word", "Ten", "ten", 0, false},
                                           AnswerCase{"Zero", "0", "0", 0, false},
                                           AnswerCase{"Negative", "-5", "-5", 0, false},
                                           AnswerCase{"Hex", "$1E", "$1e", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  int32_t securityLevel;
  int32_t maxTime, maxKb;
};

class LimitChoiceTest : public TransferTest, public ::testing::WithParamInterface<LimitCase> {};

// The first listing of the caller's level applies, else the first record.
TEST_P(LimitChoiceTest, FirstOfLevelElseFirst) {
  Bytes limits = Cat({LimitBytes(10, 100, 1000), LimitBytes(20, 200, 2000), LimitBytes(20, 300, 3000)});
  // Three records and 97 more make exactly 100. The record at index i has level 1000 + i and
  // limits of 100 and 1000 times i + 1, so level 1003 gets 400 and 4000, and level 1099, the last
  // one read, gets 10000 and 100000.
  for (int i = 3; i < 100; ++i) limits = Cat({limits, LimitBytes(1000 + i, 100 * (i + 1), 1000 * (i + 1))});
  limits = Cat({limits, LimitBytes(77, 777, 7777), Bytes(30, 0x77)});  // 101st record, then a partial one
  // With an empty bank every level in the table leaves room for the 5 and 5 that were won. The
  // offer is therefore the same each time, and only the two maximum lines tell which record was
  // chosen.
  SetUpScene(door, Scene{.bankTime = 0, .bankKb = 0, .lotteryTime = 5, .lotteryKb = 5, .limits = limits});
  door.session.securityLevel = GetParam().securityLevel;
  type("\r\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), kClear + Balances(GetParam().maxTime, GetParam().maxKb, 0, 0, 5, 5) + Offer(5, 5) +
                        kMinutesPrompt + Answer("") + kKbytesPrompt + Answer(""));
}

INSTANTIATE_TEST_SUITE_P(Levels, LimitChoiceTest,
                         ::testing::Values(LimitCase{"ListedTwice", 20, 200, 2000},
                                           LimitCase{"FourthRecord", 1003, 400, 4000},
                                           LimitCase{"HundredthRecord", 1099, 10000, 100000},
                                           LimitCase{"NotListed", 99, 100, 1000},
                                           LimitCase{"OnlyAfterTheHundredth", 77, 100, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty limit file means a full account, and nothing is written.
TEST_F(TransferTest, EmptyLimitsMeanFull) {
  // The empty list replaces the default limits, so DEPOSIT.SEC exists with no records and is not
  // reported missing. Both maximums are then 0, which is below the 100 and 1000 already in the
  // bank.
  const Scene scene{.lotteryTime = 5, .lotteryKb = 5, .limits = {}};
  SetUpScene(door, scene);
  type("\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), kClear + Balances(0, 0, 100, 1000, 5, 5) + kAccountFull);
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 100, 1000));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(5, 5));
  EXPECT_FALSE(PathExists("BANKBOOK.DAT"));
}

// Room is the maximum less the balance, here 200 - 200 and 2000 - 2000, so a balance that exactly
// meets its maximum already counts as full.
TEST_F(TransferTest, MaximumsAreAFullAccount) {
  const Scene scene{.bankTime = 200, .bankKb = 2000, .lotteryTime = 5, .lotteryKb = 5};
  SetUpScene(door, scene);
  // Stale copies on disk show that nothing is written back.
  WriteFileBytes("DEPOSIT.DAT", BankFileWith(scene, 1, 1));
  type("\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), kClear + Balances(200, 2000, 200, 2000, 5, 5) + kAccountFull);
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 1, 1));
}

// A bank above its maximum leaves no minutes to move but still offers KBytes.
TEST_F(TransferTest, BankAboveItsMaximum) {
  // The room for minutes is 200 - 250 = -50, offered as 0, and the minutes prompt is skipped. The
  // queued 40 therefore answers the KByte prompt. The account counts as full only when neither
  // kind can be moved.
  const Scene scene{.bankTime = 250, .bankKb = 1000, .lotteryTime = 40, .lotteryKb = 40};
  SetUpScene(door, scene);
  type("40\r\r");

  TransferWinnings(door);

  EXPECT_EQ(sent(), kClear + Balances(200, 2000, 250, 1000, 40, 40) + Offer(0, 40) + kKbytesPrompt + Answer("40") +
                        kKbytesMoved);
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 250, 1040));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(40, 0));
}

// Both answers zero still rewrite both records from memory.
TEST_F(TransferTest, ZeroAnswersStillRewrite) {
  const Scene scene{.lotteryTime = 5, .lotteryKb = 5};
  SetUpScene(door, scene);
  // The 999s exist on disk alone. Finding 100 and 1000, and 5 and 5, afterwards proves that the
  // records were written although nothing moved, unlike the full account, which writes nothing.
  WriteFileBytes("DEPOSIT.DAT", BankFileWith(scene, 999, 999));
  WriteFileBytes("USERDATA.DAT", AccountsWith(999, 999));
  type("0\r0\r");

  TransferWinnings(door);

  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 100, 1000));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(5, 5));
  EXPECT_FALSE(PathExists("BANKBOOK.DAT"));
}

// A hang-up at the KBytes prompt leaves bank, lottery and bankbook in agreement.
TEST_F(TransferTest, HangUpAtKbytesPrompt) {
  const Scene scene{.lotteryTime = 40, .lotteryKb = 50};
  SetUpScene(door, scene);
  fake.line.type("10\r\r").dropCarrier(1000);  // while the KBytes prompt waits

  // The ten minutes were booked in all three files before the KByte prompt appeared, so the lost
  // carrier finds nothing half done: 110 in the bank, 30 left in the lottery and the 50 KBytes
  // untouched.
  EXPECT_EQ(ExitCodeOf([&] { TransferWinnings(door); }), exit_code::kCarrierLost);

  EXPECT_NE(sent().find(kTimeMoved + kKbytesPrompt), std::string::npos);
  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 110, 1000));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(30, 50));
  EXPECT_EQ(file("BANKBOOK.DAT"),
            EntryWithBalance("DAZIZevude Lottery Games - Transfer In 10 minute(s).", 110, 1000));
}

// Wherever a crash stops the dialog, no minutes or KBytes come into being, and the bankbook
// never records a transfer that the accounts on disk do not show.
TEST(TransferCrashTest, CrashCreatesNothing) {
  bool completed = false;
  // Each round starts from a fresh scene and lets a later file operation fail than the round
  // before, until a run returns normally. The limit of 200 only keeps the loop from going on
  // forever.
  for (int failAt = 1; failAt <= 200 && !completed; ++failAt) {
    TemporaryDirectory directory;
    FaultyDirectory faults;
    FakePlatform fake;
    Door door{fake.platform};
    door.session.commPort = 1;
    door.session.ansi = true;
    door.session.callerName = "John Doe";
    door.session.minutesLeft = 42;
    door.session.lastClockMinute = 5;
    door.session.securityLevel = 20;
    door.lottery.name = "John Doe";
    SetUpScene(door, Scene{.lotteryTime = 40, .lotteryKb = 50});
    fake.line.type("10\r\r20\r\r");

    // The fault is armed after the scene is written, so the count covers the transfer's own file
    // operations alone. It is switched off again before the files are read back.
    faults.failAfter(failAt);
    try {
      TransferWinnings(door);
      completed = true;
    } catch (const RunTimeError&) {
    }
    faults.failAfter(0);

    const Bytes bank = ReadFileBytes("DEPOSIT.DAT");
    const Bytes accounts = ReadFileBytes("USERDATA.DAT");
    const Bytes bankbook = ReadFileBytes("BANKBOOK.DAT");
    // The slices below rely on these sizes, two bank records of 151 bytes and two accounts of 60,
    // and would run past the end of a shorter file.
    ASSERT_EQ(bank.size(), 302u);
    ASSERT_EQ(accounts.size(), 120u);
    // The caller's bank record starts at byte 151, with the minutes at offset 40 and the KBytes at
    // 44. His lottery account starts at 60, with its two balances at 52 and 56, the last one
    // reaching the end of the file.
    const Bytes bankTime(bank.begin() + 151 + 40, bank.begin() + 151 + 44);
    const Bytes bankKb(bank.begin() + 151 + 44, bank.begin() + 151 + 48);
    const Bytes lotteryTime(accounts.begin() + 60 + 52, accounts.begin() + 60 + 56);
    const Bytes lotteryKb(accounts.begin() + 60 + 56, accounts.end());
    const bool minutesInBank = bankTime == Le32(110);
    const bool minutesLeftLottery = lotteryTime == Le32(30);
    const bool kbytesInBank = bankKb == Le32(1020);
    const bool kbytesLeftLottery = lotteryKb == Le32(30);
    SCOPED_TRACE("failing file operation " + std::to_string(failAt));
    EXPECT_TRUE(bankTime == Le32(100) || minutesInBank);
    EXPECT_TRUE(bankKb == Le32(1000) || kbytesInBank);
    // The check runs one way: minutes in the bank must have left the lottery, while minutes that
    // left the lottery may be missing from the bank. Writing the bank's credit before the
    // lottery's debit would break it.
    EXPECT_TRUE(!minutesInBank || minutesLeftLottery) << "minutes reached the bank but never left the lottery";
    EXPECT_TRUE(!kbytesInBank || kbytesLeftLottery) << "KBytes reached the bank but never left the lottery";
    const std::string book(bankbook.begin(), bankbook.end());
    // An entry in the bankbook promises that both accounts are already on disk, so it has to be
    // written after them.
    if (book.find("Transfer In 10 minute(s).") != std::string::npos) {
      EXPECT_TRUE(minutesInBank && minutesLeftLottery);
    }
    if (book.find("Transfer In 20 KByte(s).") != std::string::npos) {
      EXPECT_TRUE(kbytesInBank && kbytesLeftLottery);
    }
    if (completed) {
      EXPECT_TRUE(minutesInBank && minutesLeftLottery && kbytesInBank && kbytesLeftLottery);
      EXPECT_EQ(bankbook.size(), 6u * 121u);
    }
  }
  // Without this, a dialog that failed in every round would pass, since no round would ever have
  // checked the finished state.
  EXPECT_TRUE(completed);
}

// The room in the bank is counted without wrapping: "no limit" (2147483647) less a negative
// balance leaves room, and a maximum near -2^31 less a positive balance leaves none.
TEST_F(TransferTest, BankRoomNeverWraps) {
  struct Case {
    const char* what;
    int32_t maxTime;
    int32_t bankTime;
    bool room;
  };
  // In 32 bits, 2147483647 + 10 would wrap to -2147483639 and make an open account look full, and
  // -2147483640 - 10 would wrap to 2147483646 and make a full one look open.
  const Case cases[] = {
      {"no limit, a negative balance", 2147483647, -10, true},
      {"no limit, the lowest balance", 2147483647, -2147483647 - 1, true},
      {"a maximum near -2^31, a positive balance", -2147483640, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory node;
    // The fake machine and the door outlive each case, so the text sent by the case before has to
    // be dropped. SetUpScene replaces the balances in memory.
    fake.line.clearRecords();
    const Scene scene{.bankTime = c.bankTime, .lotteryTime = 50, .limits = LimitBytes(20, c.maxTime, 2000)};
    SetUpScene(door, scene);
    // Without room there is no prompt at all, so the single Enter answers the pause after the
    // message. No KBytes were won, so the room left for them does not keep the account from
    // counting as full.
    type(c.room ? "50\r\r" : "\r");

    TransferWinnings(door);

    const std::string balances = kClear + Balances(c.maxTime, 2000, c.bankTime, 1000, 50, 0);
    if (c.room) {
      EXPECT_EQ(sent(), balances + Offer(50, 0) + kMinutesPrompt + Answer("50") + kTimeMoved);
      EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, c.bankTime + 50, 1000));
      EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(0, 0));
    } else {
      EXPECT_EQ(sent(), balances + kAccountFull);
      EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, c.bankTime, 1000));
      EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(50, 0));
    }
  }
}

// The bank door's limits and configuration are only read, so a sysop may protect them.
TEST_F(TransferTest, ProtectedBankFilesServe) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const Scene scene{.lotteryTime = 25};
  SetUpScene(door, scene);
  // The permissions change only after SetUpScene has written both files. From here on, opening
  // either of them for writing would fail and no transfer would take place.
  ASSERT_EQ(chmod(InTestDirectory("DEPOSIT.SEC").c_str(), 0444), 0);
  ASSERT_EQ(chmod(InTestDirectory("DEPOSIT.CFG").c_str(), 0444), 0);
  type("10\r\r");

  TransferWinnings(door);

  EXPECT_EQ(file("DEPOSIT.DAT"), BankFileWith(scene, 110, 1000));
  EXPECT_EQ(file("USERDATA.DAT"), AccountsWith(15, 0));
}

}  // namespace
