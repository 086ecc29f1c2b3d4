#pragma once
// Byte tests over eight bytes at a time, for the console text that a draw run writes by the
// megabyte: most of it is printable ASCII, which these pass over a word per step.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace byte_scan {

inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t LoadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Nonzero when some byte of `word` is below `limit` (at most 128). The borrow of a subtraction
// can mark bytes beside a true one, so the result says whether, not where.
inline uint64_t AnyBelow(uint64_t word, uint8_t limit) { return (word - kOnes * limit) & ~word & kHighBits; }

}  // namespace byte_scan

// The index of the first byte of `text` from `from` on that is below `limit` (at most 128),
// or text.size().
inline std::size_t FindByteBelow(std::string_view text, std::size_t from, uint8_t limit) {
  std::size_t at = from;
  while (at + 8 <= text.size() && byte_scan::AnyBelow(byte_scan::LoadWord(text.data() + at), limit) == 0) at += 8;
  // The tail as the last eight bytes, overlapping what was already passed.
  if (at < text.size() && at + 8 > text.size() && text.size() >= from + 8 &&
      byte_scan::AnyBelow(byte_scan::LoadWord(text.data() + text.size() - 8), limit) == 0)
    return text.size();
  while (at < text.size() && static_cast<uint8_t>(text[at]) >= limit) ++at;
  return at;
}

// Every byte is printable ASCII (20h to 7Eh): its own UTF-8 and its own CP437 glyph.
inline bool IsPrintableAscii(std::string_view text) {
#ifdef __SSE2__
  // Sixteen bytes a step, a line of a report in two or three: as signed bytes, printable
  // ASCII is above 1Fh and below 7Fh, and every byte from 80h on is below zero.
  if (text.size() >= 16) {
    const __m128i belowBlank = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    const auto printable = [&](const char* bytes) {
      const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      const __m128i inside = _mm_and_si128(_mm_cmpgt_epi8(word, belowBlank), _mm_cmplt_epi8(word, del));
      return _mm_movemask_epi8(inside) == 0xFFFF;
    };
    std::size_t at = 0;
    for (; at + 16 <= text.size(); at += 16)
      if (!printable(text.data() + at)) return false;
    // The tail as the last sixteen bytes, overlapping what was already passed.
    return at == text.size() || printable(text.data() + text.size() - 16);
  }
#endif
  // With each byte's high bit forced on, no subtraction borrows across bytes: a byte's high
  // bit stays on after taking 20h when its low seven bits are a blank or above, and after
  // taking 7Fh only when they are DEL.
  const auto printable = [](uint64_t word) {
    const uint64_t raised = word | byte_scan::kHighBits;
    const uint64_t fromBlank = raised - byte_scan::kOnes * 0x20;
    const uint64_t isDel = raised - byte_scan::kOnes * 0x7F;
    return ((word | ~fromBlank | isDel) & byte_scan::kHighBits) == 0;
  };
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8)
    if (!printable(byte_scan::LoadWord(text.data() + at))) return false;
  // The tail as the last eight bytes, overlapping what was already passed.
  if (at < text.size() && text.size() >= 8) return printable(byte_scan::LoadWord(text.data() + text.size() - 8));
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}
