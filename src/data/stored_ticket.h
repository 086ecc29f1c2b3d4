#pragma once
// A TICKETS.DAT record read where it lies in a block, and a ticket settled there, so the
// draw decodes nothing it only shows and the review decodes only the caller's own tickets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/byte_order.h"
#include "data/lottery_records.h"

inline constexpr std::size_t kTicketOwnerOffset = ticket_field::kOwner;
inline constexpr std::size_t kTicketOwnerCapacity = 35;
inline constexpr std::size_t kTicketStateOffset = ticket_field::kState;
inline constexpr std::size_t kTicketKindOffset = ticket_field::kKind;
inline constexpr std::size_t kTicketRaffleNumberOffset = ticket_field::kRaffleNumber;
inline constexpr std::size_t kTicketNumbersOffset = ticket_field::kNumbers;
inline constexpr std::size_t kTicketNumbersCapacity = 5;

class StoredTicket {
 public:
  explicit StoredTicket(std::span<const uint8_t, TicketRecord::kSize> bytes) : bytes_(bytes) {}

  // The texts as the codec reads them: a length byte above the field's size reads as its size.
  std::string_view owner() const { return text(kTicketOwnerOffset, kTicketOwnerCapacity); }
  std::string_view numbers() const { return text(kTicketNumbersOffset, kTicketNumbersCapacity); }
  uint8_t state() const { return bytes_[kTicketStateOffset]; }
  uint8_t kind() const { return bytes_[kTicketKindOffset]; }
  int32_t raffleNumber() const { return ReadInt32(bytes_, kTicketRaffleNumberOffset); }

 private:
  std::string_view text(std::size_t offset, std::size_t capacity) const {
    const std::size_t length = std::min<std::size_t>(bytes_[offset], capacity);
    return {reinterpret_cast<const char*>(bytes_.data() + offset + 1), length};
  }

  std::span<const uint8_t, TicketRecord::kSize> bytes_;
};

// The record exactly as encoding its decoded ticket in `state` would give: each text's
// length byte clamped to its field and the bytes after the text zeroed.
inline void SettleInPlace(std::span<uint8_t, TicketRecord::kSize> bytes, TicketState state) {
  const auto normalize = [&](std::size_t offset, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(bytes[offset], capacity);
    bytes[offset] = static_cast<uint8_t>(length);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1 + length),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1 + capacity), uint8_t{0});
  };
  normalize(kTicketOwnerOffset, kTicketOwnerCapacity);
  normalize(kTicketNumbersOffset, kTicketNumbersCapacity);
  bytes[kTicketStateOffset] = static_cast<uint8_t>(state);
}

// The owner test on a ticket's stored bytes: the stored name (as owner() reads it) without
// leading and trailing blanks, equal to `name` byte for byte. Names are code page 437, so
// bytes from 0x80 up compare as the bytes they are. The same rule as
// Trim(DecodeTicket(bytes).owner) == name.
bool TicketOwnedBy(std::span<const uint8_t, TicketRecord::kSize> bytes, std::string_view name);
