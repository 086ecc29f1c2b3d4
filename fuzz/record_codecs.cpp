// Every record the door reads, decoded from any bytes and encoded again: each byte the codec
// keeps (numbers, flags, a text's length byte and its characters) comes back unchanged,
// decoding the result gives the same record, and the bank door's account comes back whole.
// The layouts are written out here by offset, apart from the codecs.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/bank_records.h"
#include "data/lottery_records.h"
#include "fuzz_check.h"

namespace {

struct Field {
  size_t offset;
  size_t capacity;  // 0: a fixed field of `size` bytes kept as they are; else a counted text
  size_t size;
};

constexpr Field Fixed(size_t offset, size_t size) { return {offset, 0, size}; }
constexpr Field Text(size_t offset, size_t capacity) { return {offset, capacity, capacity + 1}; }

// The bytes of `in` the codec keeps are in `out` as they were: a text's length byte comes
// back clamped to its capacity, with that many characters.
void ExpectKept(std::span<const uint8_t> in, std::span<const uint8_t> out, std::initializer_list<Field> fields) {
  FUZZ_CHECK(in.size() == out.size());
  for (const Field& field : fields) {
    if (field.capacity == 0) {
      FUZZ_CHECK(std::equal(in.begin() + field.offset, in.begin() + field.offset + field.size,
                            out.begin() + field.offset));
      continue;
    }
    const size_t length = std::min<size_t>(in[field.offset], field.capacity);
    FUZZ_CHECK(out[field.offset] == length);
    FUZZ_CHECK(std::equal(in.begin() + field.offset + 1, in.begin() + field.offset + 1 + length,
                          out.begin() + field.offset + 1));
  }
}

uint32_t Le32At(std::span<const uint8_t> bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | uint32_t{bytes[offset + 3]} << 24;
}

// The first N bytes of the input, zeros past its end.
template <size_t N>
std::array<uint8_t, N> Record(const uint8_t* data, size_t size) {
  std::array<uint8_t, N> bytes{};
  std::copy_n(data, std::min(size, N), bytes.begin());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    const auto in = Record<TicketRecord::kSize>(data, size);
    const TicketRecord ticket = DecodeTicket(in);
    const auto out = Encode(ticket);
    ExpectKept(in, out, {Text(0, 35), Fixed(36, 15), Text(51, 5)});
    FUZZ_CHECK(DecodeTicket(out) == ticket);
  }
  {
    const auto in = Record<LotteryAccount::kSize>(data, size);
    const LotteryAccount account = DecodeLotteryAccount(in);
    const auto out = Encode(account);
    ExpectKept(in, out, {Text(0, 35), Fixed(36, 24)});
    FUZZ_CHECK(DecodeLotteryAccount(out) == account);
  }
  {
    const auto in = Record<RaffleCounters::kSize>(data, size);
    FUZZ_CHECK(Encode(DecodeRaffleCounters(in)) == in);
  }
  {
    const auto in = Record<GameConfig::kSize>(data, size);
    FUZZ_CHECK(Encode(DecodeGameConfig(in)) == in);
  }
  {
    const auto in = Record<BankAccountRecord::kSize>(data, size);
    const BankAccountRecord account = DecodeBankAccount(in);
    FUZZ_CHECK(Encode(account) == in);
    FUZZ_CHECK(static_cast<uint32_t>(account.timeBalance()) == Le32At(in, 40));
    FUZZ_CHECK(static_cast<uint32_t>(account.kbBalance()) == Le32At(in, 44));
    FUZZ_CHECK(account.name().size() == std::min<size_t>(in[0], BankAccountRecord::kNameCapacity));
  }
  {
    const auto in = Record<BankLimitRecord::kSize>(data, size);
    const BankLimitRecord limit = DecodeBankLimit(in);
    FUZZ_CHECK(static_cast<uint32_t>(limit.securityLevel()) == Le32At(in, 0));
    FUZZ_CHECK(static_cast<uint32_t>(limit.maxTimeBalance()) == Le32At(in, 20));
    FUZZ_CHECK(static_cast<uint32_t>(limit.maxKbBalance()) == Le32At(in, 24));
  }
  {
    const auto in = Record<BankbookEntry::kSize>(data, size);
    const BankbookEntry entry = DecodeBankbookEntry(in);
    const auto out = Encode(entry);
    ExpectKept(in, out, {Text(0, 35), Text(36, 8), Text(45, 75)});
    FUZZ_CHECK(DecodeBankbookEntry(out) == entry);
  }
  return 0;
}
