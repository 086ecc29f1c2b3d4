/*
 * Converts between signed 32-bit integers and record bytes, lowest byte first whatever the host's
 * own order, and cuts 64-bit results down to 32 bits.
 */
#pragma once
// Little-endian 32-bit integers, by hand.

#include <cstdint>
#include <span>

// All four bytes from `offset` must lie inside the span. E8 03 00 00 reads as 1000, FF FF FF FF as
// -1.
inline int32_t ReadInt32(std::span<const uint8_t> bytes, std::size_t offset) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 80 hex or
  // more would be shifted into the sign bit.
  const uint32_t value = static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                         (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
                         (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  return static_cast<int32_t>(value);
}

inline void WriteInt32(std::span<uint8_t> bytes, std::size_t offset, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  bytes[offset] = static_cast<uint8_t>(bits);
  bytes[offset + 1] = static_cast<uint8_t>(bits >> 8);
  bytes[offset + 2] = static_cast<uint8_t>(bits >> 16);
  bytes[offset + 3] = static_cast<uint8_t>(bits >> 24);
}

// Two's-complement wrap-around of 32-bit arithmetic, without signed overflow.
inline int32_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
