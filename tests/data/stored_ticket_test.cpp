// A ticket read and settled where it lies must agree with the record codec byte for byte,
// damaged length bytes and junk in the unused bytes included.

#include "data/stored_ticket.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "data/lottery_records.h"

namespace {

// The lengths are raw bytes put in front of the two texts, so a case may claim more than the 35
// and 5 characters the fields hold.
struct StoredCase {
  const char* name;
  uint8_t ownerLength;
  uint8_t numbersLength;
  uint8_t filler;
};

class StoredTicketCodec : public testing::TestWithParam<StoredCase> {};

// Both texts are filled to their full width whatever the length bytes say, so with lengths 4 and 3
// the leftover letters and digits lie behind the text. The filler stays visible only in bytes 43
// to 50.
std::array<uint8_t, TicketRecord::kSize> Record(const StoredCase& c) {
  std::array<uint8_t, TicketRecord::kSize> bytes;
  bytes.fill(c.filler);
  for (std::size_t i = 1; i <= 35; ++i) bytes[i] = static_cast<uint8_t>('A' + i % 26);
  for (std::size_t i = 52; i <= 56; ++i) bytes[i] = static_cast<uint8_t>('0' + i % 10);
  bytes[0] = c.ownerLength;
  bytes[36] = 0x11;  // reserved
  bytes[37] = 1;
  bytes[38] = 3;
  // Low byte first this is 0x80001234: the top bit is set, so the number is negative as an
  // int32_t.
  bytes[39] = 0x34, bytes[40] = 0x12, bytes[41] = 0, bytes[42] = 0x80;
  bytes[51] = c.numbersLength;
  return bytes;
}

// A stored ticket reads as decoded and settles as encoded.
TEST_P(StoredTicketCodec, ReadsAndSettles) {
  std::array<uint8_t, TicketRecord::kSize> bytes = Record(GetParam());
  const TicketRecord decoded = DecodeTicket(bytes);
  const StoredTicket stored(bytes);
  EXPECT_EQ(std::string(stored.owner()), decoded.owner.str());
  EXPECT_EQ(std::string(stored.numbers()), decoded.numbers.str());
  EXPECT_EQ(stored.state(), decoded.state);
  EXPECT_EQ(stored.kind(), decoded.kind);
  EXPECT_EQ(stored.raffleNumber(), decoded.raffleNumber);

  TicketRecord settled = decoded;
  settled.state = static_cast<uint8_t>(TicketState::Losing);
  // This changes the array itself, so it follows the reads above; the expected bytes come from the
  // separate decoded copy.
  SettleInPlace(bytes, TicketState::Losing);
  EXPECT_EQ(bytes, Encode(settled));
}

// Lengths 200 and 9 overrun both fields, while 35 and 5 fill them exactly.
INSTANTIATE_TEST_SUITE_P(Table, StoredTicketCodec,
                         testing::Values(StoredCase{"Clean", 4, 3, 0}, StoredCase{"JunkAfterTheTexts", 4, 3, 0x5A},
                                         StoredCase{"EmptyTexts", 0, 0, 0xFF}, StoredCase{"FullFields", 35, 5, 0x5A},
                                         StoredCase{"LengthsPastTheirFields", 200, 9, 0xC3}),
                         [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

}  // namespace
