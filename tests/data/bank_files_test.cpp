#include "data/bank_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "fakes/fake_platform.h"
#include "data/bank_account_of.h"
#include "fakes/record_bytes.h"
#include "fakes/run_time_error_of.h"

namespace {

const std::string kRule(70, '\xc4');

std::vector<uint8_t> EntryBytes(std::string_view name, std::string_view text) {
  return RecordBytes(121).text(0, name).text(36, "03-07-96").text(45, text);
}


class AddBankbookEntryTest : public testing::Test {
 protected:
  TemporaryDirectory directory;
  FakeClock clock;  // 7 March 1996, 09:05:03
};

// The current account's entry gets its balance and a rule.
TEST_F(AddBankbookEntryTest, CurrentAccountEntry) {
  AddBankbookEntry(clock, BankAccountOf("Test Caller", 25, 300), "Test Caller",
                   "DAZIZevude Lottery Games - Transfer In 5 minute(s).");
  EXPECT_EQ(ReadFileBytes("BANKBOOK.DAT"),
            Cat({EntryBytes("Test Caller", "[03-07-96 - 09:05] DAZIZevude Lottery Games - Transfer In 5 minute(s)."),
                 EntryBytes("Test Caller", " [Account Balance] 25 minute(s) 300 Kbyte(s)"),
                 EntryBytes("Test Caller", kRule)}));
}

// A name that differs in any way gets the entry alone.
TEST_F(AddBankbookEntryTest, NameMustMatchExactly) {
  for (const char* stored : {"Test Caller ", "test caller", "Test Calle"}) {
    std::remove(InTestDirectory("BANKBOOK.DAT").c_str());
    AddBankbookEntry(clock, BankAccountOf(stored, 25, 300), "Test Caller", "Hi");
    EXPECT_EQ(ReadFileBytes("BANKBOOK.DAT"), EntryBytes("Test Caller", "[03-07-96 - 09:05] Hi")) << stored;
  }
}

// Negative balances show a minus sign.
TEST_F(AddBankbookEntryTest, NegativeBalances) {
  AddBankbookEntry(clock, BankAccountOf("Test Caller", -5, -2147483647 - 1), "Test Caller", "Hi");
  const std::vector<uint8_t> file = ReadFileBytes("BANKBOOK.DAT");
  ASSERT_EQ(file.size(), 3 * 121u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 121, file.begin() + 242),
            EntryBytes("Test Caller", " [Account Balance] -5 minute(s) -2147483648 Kbyte(s)"));
}

// Long texts are cut to their fields.
TEST_F(AddBankbookEntryTest, LongTextsAreCut) {
  const std::string message(60, 'm');
  const std::string name = std::string(35, 'N') + "XYZ";
  AddBankbookEntry(clock, BankAccountOf("Somebody Else", 0, 0), name, message);
  EXPECT_EQ(ReadFileBytes("BANKBOOK.DAT"), EntryBytes(std::string(35, 'N'), "[03-07-96 - 09:05] " + std::string(56, 'm')));
}

// Appends at the end of the last whole entry, over a partial one.
TEST_F(AddBankbookEntryTest, AppendsAfterLastEntry) {
  const std::vector<uint8_t> older = RecordBytes(121).text(0, "Somebody").text(36, "01-01-96").text(45, "old");
  WriteFileBytes("bankbook.dat", Cat({older, std::vector<uint8_t>(50, 0xEE)}));
  clock.advance(60 * 1000);
  AddBankbookEntry(clock, BankAccountOf("Test Caller", 1, 2), "Test Caller", "Hi");
  EXPECT_EQ(ReadFileBytes("bankbook.dat"),
            Cat({older, EntryBytes("Test Caller", "[03-07-96 - 09:06] Hi"),
                 EntryBytes("Test Caller", " [Account Balance] 1 minute(s) 2 Kbyte(s)"),
                 EntryBytes("Test Caller", kRule)}));
  EXPECT_FALSE(PathExists("BANKBOOK.DAT"));
}

// Hands out the scripted times one per read, the last one over and over.
class SteppingClock : public Clock {
 public:
  explicit SteppingClock(std::vector<DateTime> reads) : reads_(std::move(reads)) {}
  DateTime now() override { return reads_[std::min(next_++, reads_.size() - 1)]; }
  int64_t milliseconds() override { return 0; }
  void pause(int) override {}

 private:
  std::vector<DateTime> reads_;
  std::size_t next_ = 0;
};

// Reads: the date field, then the text's date, then its time. Midnight falls between the
// last two, so the text shows the old date with the new time, never a day ahead.
TEST_F(AddBankbookEntryTest, DateBeforeTime) {
  const DateTime beforeMidnight{1996, 3, 7, 4, 23, 59, 59, 99};
  const DateTime afterMidnight{1996, 3, 8, 5, 0, 0, 0, 0};
  SteppingClock stepping({beforeMidnight, beforeMidnight, afterMidnight});
  AddBankbookEntry(stepping, BankAccountOf("Somebody Else", 0, 0), "Test Caller", "Hi");
  EXPECT_EQ(ReadFileBytes("BANKBOOK.DAT"), EntryBytes("Test Caller", "[03-07-96 - 00:00] Hi"));
}

// Only the balances of the caller's record change.
TEST(SaveBankAccountTest, ChangesOnlyTheBalances) {
  TemporaryDirectory directory;
  std::vector<uint8_t> file(3 * 151);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13 + 5);
  WriteFileBytes("DEPOSIT.DAT", file);

  BankAccountRecord account =
      DecodeBankAccount(std::span<const uint8_t, 151>(file.data() + 151, 151));
  account.setTimeBalance(77);
  account.setKbBalance(-1);
  kBankAccounts.save(account, 1);

  const uint8_t balances[] = {0x4D, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(std::begin(balances), std::end(balances), file.begin() + 151 + 40);
  EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), file);
}

TEST(SaveBankAccountTest, AMissingFileEndsTheRun) {
  TemporaryDirectory directory;
  EXPECT_EQ(RunTimeErrorOf([] { kBankAccounts.save(BankAccountRecord{}, 0); }).code, 2);
  EXPECT_FALSE(PathExists("DEPOSIT.DAT"));
}

}  // namespace
