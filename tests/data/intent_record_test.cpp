#include "data/intent_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/door_log.h"
#include "data/game_lock.h"
#include "machine/program_end.h"
#include "fakes/fake_platform.h"
#include "fakes/faulty_directory.h"
#include "fakes/lock_holder.h"
#include "fakes/record_bytes.h"

namespace {

IntentRecord SmallTransfer() {
  return {IntentKind::kTransfer,
          CountedString<35>("Ann"),
          1,
          {{IntentFile::kBankAccounts, false, 0x0102030405, {1, 2}, {3}}, {IntentFile::kBankbook, true, 151, {}, {9}}}};
}

// The record's layout, byte for byte: header, caller, commit, writes, then the byte sum.
TEST(IntentRecordCodec, ByteList) {
  const Bytes expected = Cat({{'Z', 'I', 1, 3}, Counted(35, "Ann"), {1, 2},
                              {4, 0, 5, 4, 3, 2, 1, 0, 0, 0, 2, 0, 1, 2, 1, 0, 3},
                              {5, 1, 0x97, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9},
                              Le32(653)});
  EXPECT_EQ(Encode(SmallTransfer()), expected);
  EXPECT_EQ(DecodeIntent(expected), SmallTransfer());
}

// A record is read up to its sum: the zeroed rest of a longer record cleared before it
// follows it in the file. Unarmed (its first byte not yet written) it is none.
TEST(IntentRecordCodec, ARecordEndsAtItsSum) {
  Bytes file = Encode(SmallTransfer());
  file.resize(file.size() + 300, 0);
  EXPECT_EQ(DecodeIntent(file), SmallTransfer());
  file[0] = 0;
  EXPECT_FALSE(DecodeIntent(file));
}

// A record cut short anywhere, or with any byte changed, is no record.
TEST(IntentRecordCodec, CutOrDamagedIsNone) {
  const std::vector<uint8_t> whole = Encode(SmallTransfer());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(DecodeIntent(std::span(whole).first(length))) << length;
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::vector<uint8_t> damaged = whole;
    damaged[at] ^= 0x10;
    EXPECT_FALSE(DecodeIntent(damaged)) << at;
  }
}

// A sale left behind by a run that died after `made` of its four writes (bank debit,
// counters, ticket append: the commit, spent total).
struct LeftoverCase {
  const char* name;
  int made;
  bool bankChangedSince;  // the bank door wrote the record after the run died
  bool completed;
  const char* logged;
};

class LeftoverSale : public ::testing::TestWithParam<LeftoverCase> {};

const Bytes kBankBefore = BankBytes("Ann", 10, 100, 0x21);
const Bytes kBankAfter = BankBytes("Ann", 8, 90, 0x21);
const Bytes kBankForeign = BankBytes("Ann", 50, 100, 0x21);
const Bytes kCountersBefore = CounterBytes(1, 0, 1001, 1000);
const Bytes kCountersAfter = CounterBytes(2, 0, 1002, 1000);
const Bytes kTicket = TicketBytes("Ann", 1, 6, 1001, 2, 10, "");
const Bytes kOtherTicket = TicketBytes("Bob", 1, 1, 0, 1, 1, "123");
const Bytes kAccountBefore = AccountBytes("Ann", 4, 0, 40, 0, 0, 0);
const Bytes kAccountAfter = AccountBytes("Ann", 6, 0, 50, 0, 0, 0);

IntentRecord Sale() {
  return {IntentKind::kSale,
          CountedString<35>("Ann"),
          2,
          {{IntentFile::kBankAccounts, false, 151, kBankBefore, kBankAfter},
           {IntentFile::kCounters, false, 0, kCountersBefore, kCountersAfter},
           {IntentFile::kTickets, true, 57, {}, kTicket},
           {IntentFile::kLotteryAccounts, false, 0, kAccountBefore, kAccountAfter}}};
}

// The next run to take the game lock completes a sale whose ticket is stored and undoes
// one whose ticket is not, from what the files hold; a record another program changed
// since stays as that program left it.
TEST_P(LeftoverSale, CompletedOrUndone) {
  const LeftoverCase c = GetParam();
  TemporaryDirectory directory;
  FakePlatform fake;
  const Bytes stranger = BankBytes("Bob", 1, 1, 0x11);
  Bytes bank = c.made >= 1 ? kBankAfter : kBankBefore;
  if (c.bankChangedSince) bank = kBankForeign;
  WriteFileBytes("DEPOSIT.DAT", Cat({stranger, bank}));
  WriteFileBytes("GAMEDATA.DAT", c.made >= 2 ? kCountersAfter : kCountersBefore);
  WriteFileBytes("TICKETS.DAT", c.made >= 3 ? Cat({kOtherTicket, kTicket}) : kOtherTicket);
  WriteFileBytes("USERDATA.DAT", c.made >= 4 ? kAccountAfter : kAccountBefore);
  WriteFileBytes("ZGINTENT.DAT", Encode(Sale()));
  StartDoorLog(fake.clock, 3, "door");

  { GameLock lock(fake.platform, LockTalk{}); }
  StopDoorLog();

  const Bytes bankNow = c.bankChangedSince ? kBankForeign : (c.completed ? kBankAfter : kBankBefore);
  EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), Cat({stranger, bankNow}));
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), c.completed ? kCountersAfter : kCountersBefore);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), c.completed ? Cat({kOtherTicket, kTicket}) : kOtherTicket);
  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), c.completed ? kAccountAfter : kAccountBefore);
  EXPECT_TRUE(NoChangeUnderWay(ReadFileBytes("ZGINTENT.DAT")));
  const Bytes log = ReadFileBytes("ZGAME.LOG");
  EXPECT_NE(std::string(log.begin(), log.end()).find(std::string(" 3 door recovery: ") + c.logged + "\n"),
            std::string::npos)
      << std::string(log.begin(), log.end());

  // Settled once: the next lock finds nothing to do.
  const Bytes settled = ReadFileBytes("DEPOSIT.DAT");
  { GameLock lock(fake.platform, LockTalk{}); }
  EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), settled);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, LeftoverSale,
    ::testing::Values(LeftoverCase{"NoneMade", 0, false, false, "sale of Ann undone"},
                      LeftoverCase{"BankDebited", 1, false, false, "sale of Ann undone"},
                      LeftoverCase{"NumberTaken", 2, false, false, "sale of Ann undone"},
                      LeftoverCase{"TicketStored", 3, false, true, "sale of Ann completed"},
                      LeftoverCase{"AllMade", 4, false, true, "sale of Ann completed"},
                      LeftoverCase{"UndoneBankChanged", 2, true, false,
                                   "sale of Ann undone without its write to DEPOSIT.DAT, changed since"},
                      LeftoverCase{"CompletedBankChanged", 3, true, true,
                                   "sale of Ann completed without its write to DEPOSIT.DAT, changed since"}),
    [](const auto& info) { return std::string(info.param.name); });

// A leftover change that cannot be settled (here a read of its lottery account fails) ends
// the run with the error, and lets go of the game lock, whose descriptor the session keeps.
TEST(LeftoverChange, UnsettledLetsGoOfTheLock) {
  TemporaryDirectory directory;
  FakePlatform fake;
  WriteFileBytes("DEPOSIT.DAT", Cat({BankBytes("Bob", 1, 1, 0x11), kBankAfter}));
  WriteFileBytes("GAMEDATA.DAT", kCountersAfter);
  WriteFileBytes("TICKETS.DAT", Cat({kOtherTicket, kTicket}));
  WriteFileBytes("USERDATA.DAT", kAccountBefore);
  WriteFileBytes("ZGINTENT.DAT", Encode(Sale()));
  StartDoorLog(fake.clock, 3, "door");
  FaultyDirectory faults;
  faults.failAfter(1, FileFault::kError, "USERDATA.DAT");

  EXPECT_THROW(GameLock(fake.platform, LockTalk{}), RunTimeError);
  StopDoorLog();
  EXPECT_TRUE(LockHolder("GAMEDATA.DAT", kGameLockByte, 1).held());
}

// A record cut short, or whole but not yet armed by its first byte, was written before any
// of its change: it is dropped and zeroed, nothing else moves.
TEST(LeftoverChange, CutShortIsDropped) {
  const std::vector<uint8_t> whole = Encode(Sale());
  Bytes unarmed = whole;
  unarmed[0] = 0;
  Bytes overALongerOne(whole.begin(), whole.begin() + 100);
  overALongerOne.resize(whole.size() + 200, 0);
  for (const Bytes& record : {Bytes(whole.begin(), whole.begin() + 100), unarmed, overALongerOne}) {
    TemporaryDirectory directory;
    FakePlatform fake;
    WriteFileBytes("DEPOSIT.DAT", Cat({BankBytes("Bob", 1, 1, 0x11), kBankBefore}));
    WriteFileBytes("GAMEDATA.DAT", kCountersBefore);
    WriteFileBytes("ZGINTENT.DAT", record);
    const Bytes bank = ReadFileBytes("DEPOSIT.DAT");
    StartDoorLog(fake.clock, 0, "door");

    { GameLock lock(fake.platform, LockTalk{}); }
    StopDoorLog();

    EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), bank);
    EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), kCountersBefore);
    EXPECT_EQ(ReadFileBytes("ZGINTENT.DAT"), Bytes(record.size(), 0));
    const Bytes log = ReadFileBytes("ZGAME.LOG");
    EXPECT_NE(std::string(log.begin(), log.end()).find("recovery: ZGINTENT.DAT cut short, its change never begun; dropped"),
              std::string::npos);
  }
}

// A cleared record, all zeros, is no change: nothing is logged or written.
TEST(LeftoverChange, ZeroedRecordIsNone) {
  TemporaryDirectory directory;
  FakePlatform fake;
  WriteFileBytes("GAMEDATA.DAT", kCountersBefore);
  WriteFileBytes("ZGINTENT.DAT", Bytes(613, 0));
  StartDoorLog(fake.clock, 0, "door");

  { GameLock lock(fake.platform, LockTalk{}); }
  StopDoorLog();

  EXPECT_EQ(ReadFileBytes("ZGINTENT.DAT"), Bytes(613, 0));
  const Bytes log = ReadFileBytes("ZGAME.LOG");
  EXPECT_EQ(std::string(log.begin(), log.end()).find("recovery"), std::string::npos);
}

}  // namespace
