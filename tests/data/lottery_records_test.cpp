/*
 * Pins the byte layout of the lottery records. The golden tests decode hand-set bytes, compare the
 * fields, then encode the record and expect the same bytes back; the field checks matter because a
 * codec that swapped two fields both ways would still round-trip. Two further tests cover how a
 * counted text's length byte limits what is read.
 */
#include "data/lottery_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/record_bytes.h"

namespace {

TEST(GameConfigCodec, GoldenBytes) {
  // Offset, then the four bytes of each price field of kind 1..7.
  struct Field {
    std::size_t offset;
    uint8_t b0, b1, b2, b3;
  };
  // The low byte is the kind and the next one the field, so a mixed-up offset gives a wrong value:
  // {42, 3, 2, 0, 0} reads as 0x203, the kbCost of kind 3. The last entry is -2, to show that
  // prices are signed.
  const Field fields[] = {
      {6, 1, 1, 0, 0},   {10, 1, 2, 0, 0},  {14, 1, 3, 0, 0},  {18, 1, 4, 0, 0},  {22, 2, 1, 0, 0},
      {26, 2, 2, 0, 0},  {30, 2, 3, 0, 0},  {34, 2, 4, 0, 0},  {38, 3, 1, 0, 0},  {42, 3, 2, 0, 0},
      {46, 3, 3, 0, 0},  {50, 3, 4, 0, 0},  {54, 4, 1, 0, 0},  {58, 4, 2, 0, 0},  {62, 4, 3, 0, 0},
      {66, 4, 4, 0, 0},  {70, 5, 1, 0, 0},  {74, 5, 2, 0, 0},  {78, 5, 3, 0, 0},  {82, 5, 4, 0, 0},
      {86, 6, 1, 0, 0},  {90, 6, 2, 0, 0},  {94, 6, 3, 0, 0},  {98, 6, 4, 0, 0},  {102, 7, 1, 0, 0},
      {106, 7, 2, 0, 0}, {110, 7, 3, 0, 0}, {114, 0xFE, 0xFF, 0xFF, 0xFF},
  };
  std::vector<uint8_t> bytes = Zeros(GameConfig::kSize);
  // Six different values, so two swapped days cannot pass.
  const uint8_t days[] = {2, 15, 6, 28, 0, 1};
  std::copy(std::begin(days), std::end(days), bytes.begin());
  for (const Field& f : fields) {
    bytes[f.offset] = f.b0;
    bytes[f.offset + 1] = f.b1;
    bytes[f.offset + 2] = f.b2;
    bytes[f.offset + 3] = f.b3;
  }

  const GameConfig config = DecodeGameConfig(Fixed<GameConfig::kSize>(bytes));
  EXPECT_EQ(config.weeklyPick3Day, 2);
  EXPECT_EQ(config.monthlyPick3Date, 15);
  EXPECT_EQ(config.weeklyJackpotDay, 6);
  EXPECT_EQ(config.monthlyJackpotDate, 28);
  EXPECT_EQ(config.weeklyRaffleDay, 0);
  EXPECT_EQ(config.monthlyRaffleDate, 1);
  for (int k = 1; k <= 7; ++k) {
    const PriceEntry& price = config.price(static_cast<GameKind>(k));
    EXPECT_EQ(price.timeCost, k + 0x100) << "kind " << k;
    EXPECT_EQ(price.kbCost, k + 0x200) << "kind " << k;
    EXPECT_EQ(price.timePrize, k + 0x300) << "kind " << k;
    EXPECT_EQ(price.kbPrize, k == 7 ? -2 : k + 0x400) << "kind " << k;
  }
  EXPECT_EQ(Vec(Encode(config)), bytes);
}

TEST(RaffleCountersCodec, GoldenBytes) {
  // Little-endian: 0xEB, 0x03 is 0x03EB, or 1003.
  const std::vector<uint8_t> bytes = {3, 0, 0, 0, 1, 0, 0, 0, 0xEB, 0x03, 0, 0, 0xE9, 0x03, 0, 0};
  const RaffleCounters counters = DecodeRaffleCounters(Fixed<RaffleCounters::kSize>(bytes));
  EXPECT_EQ(counters, (RaffleCounters{3, 1, 1003, 1001}));
  EXPECT_EQ(Vec(Encode(counters)), bytes);
}

// The owner takes 36 bytes (length, 11 letters, 24 zeros), so the number starts at offset 39 and
// the digits' length byte is at 51, for 57 in all.
const std::vector<uint8_t> kTicketBytes =
    Cat({{11, 'T', 'e', 's', 't', ' ', 'C', 'a', 'l', 'l', 'e', 'r'}, Zeros(24),
          {0, 4, 6, 0xE9, 0x03, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 5, '1', '2', '3', '4', '5'}});

TEST(TicketCodec, GoldenBytes) {
  const TicketRecord ticket = DecodeTicket(Fixed<TicketRecord::kSize>(kTicketBytes));
  EXPECT_EQ(ticket.owner.str(), "Test Caller");
  EXPECT_EQ(ticket.reserved, 0);
  EXPECT_EQ(ticket.state, 4);
  EXPECT_EQ(ticket.kind, 6);
  EXPECT_EQ(ticket.raffleNumber, 1001);
  EXPECT_EQ(ticket.timeAmount, -5);
  EXPECT_EQ(ticket.kbAmount, 0x01020304);
  EXPECT_EQ(ticket.numbers.str(), "12345");
  EXPECT_EQ(Vec(Encode(ticket)), kTicketBytes);
}

// Length bytes above the capacity are clamped.
TEST(TicketCodec, LengthsAreClamped) {
  std::vector<uint8_t> bytes = kTicketBytes;
  bytes[0] = 200;
  // Fills all 35 places of the owner and stops before offset 36, where the next field begins.
  std::fill(bytes.begin() + 1, bytes.begin() + 36, 'A');
  bytes[51] = 9;
  const TicketRecord ticket = DecodeTicket(Fixed<TicketRecord::kSize>(bytes));
  EXPECT_EQ(ticket.owner.str(), std::string(35, 'A'));
  EXPECT_EQ(ticket.numbers.str(), "12345");
  // An owner read at its stated length of 200 would shift the later fields; state still comes from
  // offset 37.
  EXPECT_EQ(ticket.state, 4);
}

TEST(LotteryAccountCodec, GoldenBytes) {
  // The amounts include both int32 limits and -1, which catch a lost sign or a narrowed value.
  const std::vector<uint8_t> bytes = Cat({{3, 'B', 'o', 'b'},
                                           Zeros(32),
                                           {0x64, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x01, 0, 0, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0x80}});
  const LotteryAccount account = DecodeLotteryAccount(Fixed<LotteryAccount::kSize>(bytes));
  EXPECT_EQ(account.name.str(), "Bob");
  EXPECT_EQ(account.timeSpent, 100);
  EXPECT_EQ(account.timeWon, INT32_MAX);
  EXPECT_EQ(account.kbSpent, 256);
  EXPECT_EQ(account.kbWon, -1);
  EXPECT_EQ(account.timeBalance, 0x12345678);
  EXPECT_EQ(account.kbBalance, INT32_MIN);
  EXPECT_EQ(Vec(Encode(account)), bytes);
}

// The bytes after a name are not part of it.
TEST(LotteryAccountCodec, NameEndsAtItsLength) {
  std::vector<uint8_t> bytes = Zeros(LotteryAccount::kSize);
  // The length 3 ends the name, though x, y and z follow without a zero between.
  const uint8_t stored[] = {3, 'B', 'o', 'b', 'x', 'y', 'z'};
  std::copy(std::begin(stored), std::end(stored), bytes.begin());
  EXPECT_EQ(DecodeLotteryAccount(Fixed<LotteryAccount::kSize>(bytes)).name.str(), "Bob");
}

}  // namespace
