/*
 * Checks how three fixed-size bank records are decoded, using bytes written out by hand. Each test
 * builds a whole record, decodes it and compares the fields with values worked out from those
 * bytes. Accounts and bankbook entries are also encoded again and must give back the same bytes,
 * filler included. Tests that need a variant alter their own copy of the sample, so none depends
 * on another.
 */
#include "data/bank_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/record_bytes.h"

namespace {

// A DEPOSIT.DAT record as the bank door might leave it: "Alice", leftovers of a longer
// name behind her length, both balances, and 103 bytes of the bank door's own.
std::vector<uint8_t> AliceAccountBytes() {
  // Length and name fill offsets 0 to 5 and the leftovers 6 to 39, so the little-endian balances
  // start at 40 and 44: 0x04D2 is 1234, 0xFFFFFED4 is -300.
  std::vector<uint8_t> bytes = Cat({{5, 'A', 'l', 'i', 'c', 'e'}, std::vector<uint8_t>(34, 0xA5),
                                    {0xD2, 0x04, 0, 0, 0xD4, 0xFE, 0xFF, 0xFF}});
  // No two of these bytes are equal, so a shifted one would show; 48 + 103 makes 151 bytes.
  for (int i = 0; i < 103; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
  return bytes;
}

TEST(BankAccountCodec, GoldenBytesRoundTrip) {
  const std::vector<uint8_t> bytes = AliceAccountBytes();
  const BankAccountRecord account = DecodeBankAccount(Fixed<BankAccountRecord::kSize>(bytes));
  EXPECT_EQ(account.name(), "Alice");
  EXPECT_EQ(account.timeBalance(), 1234);
  EXPECT_EQ(account.kbBalance(), -300);
  EXPECT_EQ(Vec(Encode(account)), bytes);
}

// Setting the balances changes only their bytes.
TEST(BankAccountCodec, SetBalances) {
  BankAccountRecord account = DecodeBankAccount(Fixed<BankAccountRecord::kSize>(AliceAccountBytes()));
  account.setTimeBalance(-1);
  account.setKbBalance(0x01020304);
  std::vector<uint8_t> expected = AliceAccountBytes();
  // Four different bytes in the second balance expose a wrong byte order, which -1 alone would
  // hide.
  const uint8_t balances[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01};
  std::copy(std::begin(balances), std::end(balances), expected.begin() + 40);
  EXPECT_EQ(Vec(Encode(account)), expected);
  EXPECT_EQ(account.name(), "Alice");
}

// A name length above 39 reads only 39 characters.
TEST(BankAccountCodec, NameLengthCappedAt39) {
  std::vector<uint8_t> bytes = AliceAccountBytes();
  bytes[0] = 200;
  // The fill stops just before offset 40, so a 40th character would be the time balance's 0xD2.
  std::fill(bytes.begin() + 1, bytes.begin() + 40, 'N');
  const BankAccountRecord account = DecodeBankAccount(Fixed<BankAccountRecord::kSize>(bytes));
  EXPECT_EQ(account.name(), std::string(39, 'N'));
  EXPECT_EQ(Vec(Encode(account)), bytes);  // the length byte itself is kept
}

TEST(BankLimitCodec, GoldenBytes) {
  // The three numbers sit at offsets 0, 20 and 24: 0x0258 is 600 and 0x0800 is 2048.
  std::vector<uint8_t> bytes = Cat({{0x0A, 0, 0, 0}, std::vector<uint8_t>(16, 0x5A),
                                    {0x58, 0x02, 0, 0, 0x00, 0x08, 0, 0}, std::vector<uint8_t>(33, 0xC3)});
  const BankLimitRecord limit = DecodeBankLimit(Fixed<BankLimitRecord::kSize>(bytes));
  EXPECT_EQ(limit.securityLevel(), 10);
  EXPECT_EQ(limit.maxTimeBalance(), 600);
  EXPECT_EQ(limit.maxKbBalance(), 2048);
  EXPECT_EQ(std::vector<uint8_t>(limit.raw.begin(), limit.raw.end()), bytes);
}

// Three length-prefixed fields at offsets 0, 36 and 45, with room for 35, 8 and 75 characters, 121
// bytes in all.
const std::vector<uint8_t> kEntryBytes = Cat({{5, 'A', 'l', 'i', 'c', 'e'},
                                              Zeros(30),
                                              {8, '0', '3', '-', '0', '7', '-', '9', '6'},
                                              {21, '[', '0', '3', '-', '0', '7', '-', '9', '6', ' ', '-', ' ', '0',
                                                  '9', ':', '0', '5', ']', ' ', 'H', 'i'},
                                                 Zeros(54)});

TEST(BankbookEntryCodec, GoldenBytes) {
  const BankbookEntry entry = DecodeBankbookEntry(Fixed<BankbookEntry::kSize>(kEntryBytes));
  EXPECT_EQ(entry.name.str(), "Alice");
  EXPECT_EQ(entry.date.str(), "03-07-96");
  EXPECT_EQ(entry.text.str(), "[03-07-96 - 09:05] Hi");
  EXPECT_EQ(Vec(Encode(entry)), kEntryBytes);
}

// Length bytes above the capacity are clamped.
TEST(BankbookEntryCodec, LengthsAreClamped) {
  std::vector<uint8_t> bytes = kEntryBytes;
  // Taken as it stands, 12 would run on into the text's length byte and its first three
  // characters.
  bytes[36] = 12;   // date: 8 at most
  bytes[45] = 255;  // text: 75 at most
  std::fill(bytes.begin() + 46, bytes.end(), 'x');
  const BankbookEntry entry = DecodeBankbookEntry(Fixed<BankbookEntry::kSize>(bytes));
  EXPECT_EQ(entry.date.str(), "03-07-96");
  EXPECT_EQ(entry.text.str(), std::string(75, 'x'));
}

}  // namespace
