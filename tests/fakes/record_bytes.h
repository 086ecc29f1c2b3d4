#pragma once
// The node's records built by hand, field by field at the offsets of the record layouts
// (never by the codecs under test), for every test that reads or writes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>


using Bytes = std::vector<uint8_t>;

inline Bytes Le32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
          static_cast<uint8_t>(bits >> 24)};
}

// A counted text field: length byte, the text, then `filler` up to the capacity.
inline Bytes Counted(std::size_t capacity, std::string_view text, uint8_t filler = 0) {
  Bytes bytes(capacity + 1, filler);
  bytes[0] = static_cast<uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[1 + i] = static_cast<uint8_t>(text[i]);
  return bytes;
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// For a file built record by record in a loop.
inline void Append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// TICKETS.DAT record, 57 bytes.
inline Bytes TicketBytes(std::string_view owner, uint8_t state, uint8_t kind, int32_t raffleNumber, int32_t minutes,
                         int32_t kbytes, std::string_view numbers) {
  return Cat({Counted(35, owner), {0, state, kind}, Le32(raffleNumber), Le32(minutes), Le32(kbytes),
              Counted(5, numbers)});
}

// USERDATA.DAT record, 60 bytes.
inline Bytes AccountBytes(std::string_view name, int32_t timeSpent = 0, int32_t timeWon = 0, int32_t kbSpent = 0,
                          int32_t kbWon = 0, int32_t timeBalance = 0, int32_t kbBalance = 0) {
  return Cat({Counted(35, name), Le32(timeSpent), Le32(timeWon), Le32(kbSpent), Le32(kbWon), Le32(timeBalance),
              Le32(kbBalance)});
}

// DEPOSIT.DAT record, 151 bytes. Every byte the lottery does not interpret is a pattern
// seeded by `seed` and rising by `step` (0: all of them `seed`), so a write that touches
// one shows.
inline Bytes BankBytes(std::string_view name, int32_t timeBalance, int32_t kbBalance, uint8_t seed = 0x40,
                       uint8_t step = 7) {
  Bytes bytes(151);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + step * i);
  bytes[0] = static_cast<uint8_t>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) bytes[1 + i] = static_cast<uint8_t>(name[i]);
  const Bytes time = Le32(timeBalance);
  const Bytes kb = Le32(kbBalance);
  std::copy(time.begin(), time.end(), bytes.begin() + 40);
  std::copy(kb.begin(), kb.end(), bytes.begin() + 44);
  return bytes;
}

// DEPOSIT.SEC record, 61 bytes; the 16 bytes after the level are `fill`, the 33 after the
// limits `tailFill`.
inline Bytes LimitBytes(int32_t securityLevel, int32_t maxTime, int32_t maxKb, uint8_t fill = 0xA5,
                        uint8_t tailFill = 0x5A) {
  return Cat({Le32(securityLevel), Bytes(16, fill), Le32(maxTime), Le32(maxKb), Bytes(33, tailFill)});
}

// One game's four amounts in ZGAME.CFG, 16 bytes; the file is six schedule bytes and then
// these for the seven games.
inline Bytes PriceBytes(int32_t timeCost, int32_t kbCost, int32_t timePrize, int32_t kbPrize) {
  return Cat({Le32(timeCost), Le32(kbCost), Le32(timePrize), Le32(kbPrize)});
}

// BANKBOOK.DAT entry, 121 bytes.
inline Bytes BankbookBytes(std::string_view name, std::string_view date, std::string_view text) {
  return Cat({Counted(35, name), Counted(8, date), Counted(75, text)});
}

// GAMEDATA.DAT, 16 bytes.
inline Bytes CounterBytes(int32_t weeklySold, int32_t monthlySold, int32_t weeklyNext, int32_t monthlyNext) {
  return Cat({Le32(weeklySold), Le32(monthlySold), Le32(weeklyNext), Le32(monthlyNext)});
}

// A record set down field by field at chosen offsets; the bytes not set stay 0.
class RecordBytes {
 public:
  explicit RecordBytes(std::size_t size) : bytes_(size, 0) {}

  RecordBytes& put(std::size_t offset, std::initializer_list<uint8_t> values) {
    for (const uint8_t value : values) bytes_.at(offset++) = value;
    return *this;
  }
  // A counted text: the length byte, then the characters; the rest of the field stays 0.
  RecordBytes& text(std::size_t offset, std::string_view text) {
    bytes_.at(offset) = static_cast<uint8_t>(text.size());
    for (const char ch : text) bytes_.at(++offset) = static_cast<uint8_t>(ch);
    return *this;
  }
  RecordBytes& int32(std::size_t offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return put(offset, {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)});
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  operator const std::vector<uint8_t>&() const { return bytes_; }  // NOLINT

 private:
  std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> Zeros(std::size_t n) { return std::vector<uint8_t>(n, 0); }

// The bytes as the fixed-size span a decoder takes.
template <std::size_t N>
std::span<const uint8_t, N> Fixed(const std::vector<uint8_t>& bytes) {
  EXPECT_EQ(bytes.size(), N);
  return std::span<const uint8_t, N>(bytes.data(), N);
}

template <std::size_t N>
std::vector<uint8_t> Vec(const std::array<uint8_t, N>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// ZGINTENT.DAT's bytes (empty when missing) say that no change of money is under way: none
// was made yet, or the last one was cleared, every byte of it zeroed.
template <typename Container>
bool NoChangeUnderWay(const Container& intentFile) {
  return std::all_of(intentFile.begin(), intentFile.end(), [](auto byte) { return byte == 0; });
}
