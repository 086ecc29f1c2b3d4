#pragma once
// The node files' records as the tests write them out byte by byte: little-endian numbers
// and length-prefixed strings, at the offsets of the record layouts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline std::string Le32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}

// A length byte, the text, and NULs up to `capacity`.
inline std::string Counted(std::size_t capacity, std::string_view text) {
  std::string field(capacity + 1, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

// One game's four amounts in ZGAME.CFG.
inline std::string Price(int32_t timeCost, int32_t kbCost, int32_t timePrize, int32_t kbPrize) {
  return Le32(timeCost) + Le32(kbCost) + Le32(timePrize) + Le32(kbPrize);
}

// A DEPOSIT.DAT record whose bytes outside the name and the balances are all `fill`, so a
// write that touches them shows.
inline std::string BankRecord(std::string_view name, int32_t minutes, int32_t kbytes, char fill) {
  std::string record(151, fill);
  record.replace(0, 1 + name.size(), Counted(name.size(), name));
  record.replace(40, 8, Le32(minutes) + Le32(kbytes));
  return record;
}

// A DEPOSIT.SEC record; the bytes the door does not read are all `fill`.
inline std::string LimitRecord(int32_t level, int32_t maxMinutes, int32_t maxKbytes, char fill) {
  return Le32(level) + std::string(16, fill) + Le32(maxMinutes) + Le32(maxKbytes) + std::string(33, fill);
}

inline std::string TicketBytes(std::string_view owner, uint8_t state, uint8_t kind, int32_t raffleNumber,
                               int32_t minutes, int32_t kbytes, std::string_view numbers) {
  return Counted(35, owner) + '\0' + static_cast<char>(state) + static_cast<char>(kind) + Le32(raffleNumber) +
         Le32(minutes) + Le32(kbytes) + Counted(5, numbers);
}
