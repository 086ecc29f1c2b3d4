/*
 * Runs BindAccount against record files written to a temporary directory and compares what it
 * leaves behind with the expected bytes. A test writes DEPOSIT.DAT and, where earlier callers
 * matter, USERDATA.DAT, then binds, then checks the door's indexes and records, the files or the
 * text sent down the line. Tests that loop over cases give each case a new directory, machine and
 * door, with the fixture's session copied in, so no file or record carries over. Where a run is
 * expected to end early, EndCodeOf reports how it ended as a number.
 */
#include "session/account_binding.h"

#include <array>

#include "fakes/faulty_directory.h"
#include "session_fixture.h"

namespace {

class AccountBindingTest : public SessionTest {
 protected:
  int bindAndEnd() {
    return EndCodeOf([&] { BindAccount(door); });
  }
  // For runs expected to come back. An exit or run-time error becomes a test failure that shows
  // its code, instead of an escaping exception. FAIL returns from this helper alone, so the checks
  // that follow the call still run.
  void bind() {
    try {
      BindAccount(door);
    } catch (const ProgramEnd& end) {
      FAIL() << "the run ended with exit code " << end.code;
    } catch (const RunTimeError& error) {
      FAIL() << "run-time error " << error.code << ": " << error.detail;
    }
  }
};

// The array fills the counters in the order of the assignments below: {10, 20, 30, 40, 50, 60}
// gives a time balance of 50 and a KB balance of 60. Without it all six are zero.
LotteryAccount Account(std::string_view name, std::array<int32_t, 6> n = {}) {
  LotteryAccount account;
  account.name = name;
  account.timeSpent = n[0];
  account.timeWon = n[1];
  account.kbSpent = n[2];
  account.kbWon = n[3];
  account.timeBalance = n[4];
  account.kbBalance = n[5];
  return account;
}

// Compared byte for byte, so colour sequences and CR LF pairs count as much as the wording. The
// ENTER prompt and the closing banner are not part of it.
const std::string kWarningScreen =
    "\x1b[33;1mWarning: \x1b[31mYou do not have an DADADadur account!\r\n"
    "\x1b[0m\x1b[36m         You may only use DAZIZevude Lottery Games if you have an\r\n"
    "         DADADadur bank account.\r\n"
    "\r\n"
    "         Use the DADADadur TimeBank door to create your DADADadur account.\r\n"
    "\x1b[0m\r\n";

// A first caller gets the lottery file with his record at index zero, and no other.
TEST_F(AccountBindingTest, FirstCallerAtIndexZero) {
  // The caller stands second in the bank file, so a bankIndex of 1 shows that the search went past
  // a name that does not match.
  const Bytes bank = Cat({BankBytes("Ann Lee", 5, 6, 0x40, 1), BankBytes("John Smith", 100, 200, 0x80, 1)});
  WriteFileBytes("DEPOSIT.DAT", bank);

  bind();

  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), AccountBytes("John Smith"));
  EXPECT_EQ(door.lotteryIndex, 0);
  EXPECT_EQ(door.lottery.name.str(), "John Smith");
  EXPECT_EQ(door.bankIndex, 1);
  EXPECT_EQ(Bytes(door.bank.raw.begin(), door.bank.raw.end()), BankBytes("John Smith", 100, 200, 0x80, 1));
  EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), bank);
  EXPECT_EQ(fake.line.sent(), "");
}

// A new caller is appended after the records already there.
TEST_F(AccountBindingTest, NewCallerIsAppended) {
  WriteFileBytes("DEPOSIT.DAT", BankBytes("John Smith", 100, 200, 0x40, 1));
  // Counters other than zero make a change to the earlier records visible. With indexes 0 to 2
  // taken, the new record must get index 3.
  const Bytes others = Cat({AccountBytes("Ann Lee", 1, 2, 3, 4, 5, 6), AccountBytes("Bob Ray"),
                            AccountBytes("Cy Young", 7, 0, 0, 0, 0, 9)});
  WriteFileBytes("USERDATA.DAT", others);

  bind();

  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), Cat({others, AccountBytes("John Smith")}));
  EXPECT_EQ(door.lotteryIndex, 3);
  EXPECT_EQ(door.lottery, Account("John Smith"));
}

// A returning caller is bound to his record as stored, and nothing is written.
TEST_F(AccountBindingTest, ReturningCallerBound) {
  WriteFileBytes("DEPOSIT.DAT", BankBytes("John Smith", 100, 200, 0x40, 1));
  // The padded name at index 1 comes before an exact one at index 2, so the first match wins over
  // the closer one. The bound record keeps its blanks: trimming serves the comparison and does not
  // alter the stored name.
  const Bytes accounts = Cat({AccountBytes("Ann Lee"), AccountBytes(" John Smith ", 10, 20, 30, 40, 50, 60),
                              AccountBytes("John Smith", 1, 1, 1, 1, 1, 1)});
  WriteFileBytes("USERDATA.DAT", accounts);

  bind();

  EXPECT_EQ(door.lotteryIndex, 1);
  EXPECT_EQ(door.lottery, Account(" John Smith ", {10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), accounts);
}

// A stored name matches when trimmed, and only in the same case.
TEST_F(AccountBindingTest, TrimmedSameCaseMatch) {
  struct Case {
    const char* stored;
    const char* caller;
    bool matches;
  };
  // Trimming applies to the stored name alone. A caller "John " therefore fails even against a
  // stored "John ", which is compared as "John". The last case differs in one byte, 0x94 against
  // 0x99, and must not match either.
  for (const Case& c : {Case{"  John Smith  ", "John Smith", true}, Case{"JOHN SMITH", "John Smith", false},
                        Case{"John Smit", "John Smith", false}, Case{"John", "John ", false},
                        Case{"John ", "John ", false}, Case{" J\x94rg M\x81ller", "J\x94rg M\x81ller", true},
                        Case{"J\x94rg M\x81ller", "J\x99rg M\x81ller", false}}) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\", caller \"" + c.caller + "\"");
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    fresh.session = door.session;
    fresh.session.callerName = c.caller;
    WriteFileBytes("DEPOSIT.DAT", BankBytes(c.stored, 1, 2, 0x40, 1));
    // Answers the ENTER prompt that a caller without a matching bank record gets.
    machine.line.type("\r");

    bool bound = false;
    // BindAccount returns normally on a match, so the lambda then throws an end of its own. Its -1
    // cannot be confused with the 0 of a caller who is sent back.
    const int code = EndCodeOf([&] {
      BindAccount(fresh);
      bound = true;
      throw ProgramEnd{-1};
    });

    EXPECT_EQ(bound, c.matches);
    EXPECT_EQ(code, c.matches ? -1 : 0);
  }
}

// Of two matching bank records the first is bound and the other left alone.
TEST_F(AccountBindingTest, FirstOfTwoMatchesBound) {
  // The two matching records differ in balances and in the byte after them, so the checks can tell
  // which one was bound.
  const Bytes bank = Cat({BankBytes("Ann Lee", 1, 1, 0x40, 1), BankBytes("John Smith", 10, 11, 0x10, 1),
                          BankBytes("John Smith", 20, 21, 0x20, 1)});
  WriteFileBytes("DEPOSIT.DAT", bank);

  bind();

  EXPECT_EQ(door.bankIndex, 1);
  EXPECT_EQ(door.bank.timeBalance(), 10);
  EXPECT_EQ(Bytes(door.bank.raw.begin(), door.bank.raw.end()), BankBytes("John Smith", 10, 11, 0x10, 1));
  EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), bank);
}

// A caller without a bank account is warned and sent back, and leaves his lottery record.
TEST_F(AccountBindingTest, NoBankAccountSentBack) {
  for (const Bytes& bank : {Bytes{}, BankBytes("Ann Lee", 1, 2, 0x40, 1)}) {
    SCOPED_TRACE(bank.empty() ? "empty DEPOSIT.DAT" : "someone else's account");
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    fresh.session = door.session;
    WriteFileBytes("DEPOSIT.DAT", bank);
    // The "x" and the blank must be ignored by the prompt and not echoed: in the expected output
    // the CR LF follows the prompt directly.
    machine.line.type("x \r");

    EXPECT_EQ(EndCodeOf([&] { BindAccount(fresh); }), 0);

    EXPECT_EQ(machine.line.sent(), kWarningScreen + kPressEnter + "\r\n" + BannerBytes() + kReturning);
    EXPECT_EQ(machine.clock.pauses(), std::vector<int>{750});
    // The lottery record is already on disk when the run ends for want of a bank account, even if
    // DEPOSIT.DAT is empty.
    EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), AccountBytes("John Smith"));
    EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), bank);
  }
}

// Without DEPOSIT.DAT only the sysop is told, and nothing is created.
TEST_F(AccountBindingTest, NoDepositDatTellsSysop) {
  EXPECT_EQ(bindAndEnd(), 0);

  EXPECT_EQ(fake.line.sent(), "");
  EXPECT_EQ(fake.screen().rowTextTrimmed(1), "ERROR.  DADADadur file DEPOSIT.DAT not found.");
  EXPECT_EQ(fake.console.sysopNotes(), std::vector<std::string>{"ERROR.  DADADadur file DEPOSIT.DAT not found."});
  // A missing DEPOSIT.DAT must be noticed before the lottery file is created; an empty one, as in
  // the test above, is not the same case.
  EXPECT_FALSE(PathExists("USERDATA.DAT"));
}

// A partial last record reached before a match is a read error.
TEST_F(AccountBindingTest, PartialIsAReadError) {
  const Bytes partial(20, 0x55);
  struct Case {
    const char* what;
    Bytes bank;
    Bytes accounts;
    int code;  // -1: bound
  };
  // Each file is tried with the fragment after a record that does not match and after one that
  // does. In the second case the search stops at the match and never reaches the fragment, so
  // binding succeeds.
  const Case cases[] = {
      {"bank file, no match first", Cat({BankBytes("Ann Lee", 1, 1, 0x40, 1), partial}), AccountBytes("John Smith"),
       dos_error::kReadError},
      {"bank file, match first", Cat({BankBytes("John Smith", 1, 1, 0x40, 1), partial}), AccountBytes("John Smith"),
       -1},
      {"lottery file, no match first", BankBytes("John Smith", 1, 1, 0x40, 1), Cat({AccountBytes("Ann Lee"), partial}),
       dos_error::kReadError},
      {"lottery file, match first", BankBytes("John Smith", 1, 1, 0x40, 1), Cat({AccountBytes("John Smith"), partial}),
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    fresh.session = door.session;
    WriteFileBytes("DEPOSIT.DAT", c.bank);
    WriteFileBytes("USERDATA.DAT", c.accounts);

    EXPECT_EQ(EndCodeOf([&] {
                BindAccount(fresh);
                throw ProgramEnd{-1};
              }),
              c.code);
    // Neither file may change, whether the run ended with a read error or the caller was bound;
    // the fragment is not cut off or filled up.
    EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), c.bank);
    EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), c.accounts);
  }
}

// A full disk while a new caller's record is written leaves no fragment behind (a fragment
// would end every later caller's binding with error 100): once there is room again, the
// same caller gets his record in its place.
TEST_F(AccountBindingTest, FullDiskNoFragment) {
  struct Case {
    const char* what;
    Bytes before;
    int32_t index;
  };
  // The index is the place the new record must take on the second attempt: 2 behind two existing
  // records, 0 in a new file.
  const Case cases[] = {
      {"after two callers", Cat({AccountBytes("Ann Lee"), AccountBytes("Bo Day")}), 2},
      {"the first caller ever", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory node;
    FaultyDirectory faults;
    FakePlatform machine;
    Door fresh(machine.platform);
    fresh.session = door.session;
    WriteFileBytes("DEPOSIT.DAT", BankBytes("John Smith", 100, 200, 0x40, 1));
    // For the first caller the file is left absent, not written empty, so the failing run has to
    // create it.
    if (!c.before.empty()) WriteFileBytes("USERDATA.DAT", c.before);
    faults.failAfter(1, FileFault::kShortWrite, "USERDATA.DAT");
    EXPECT_EQ(EndCodeOf([&] { BindAccount(fresh); }), dos_error::kWriteError);
    // Undoing the failed write depends on what was there: a file the run itself created must be
    // gone again, an existing one must be back to its former contents.
    if (c.before.empty()) {
      EXPECT_FALSE(PathExists("USERDATA.DAT"));
    } else {
      EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), c.before);
    }

    // Uses the same door as the failed attempt, so nothing left in it may disturb a second
    // binding. An exception here would fail the test.
    BindAccount(fresh);
    EXPECT_EQ(fresh.lotteryIndex, c.index);
    EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), Cat({c.before, AccountBytes("John Smith")}));
  }
}

}  // namespace
