/*
 * Converts between numbers and text; parsing reads from left to right and answers 0 for whatever
 * it refuses, so a caller cannot tell that from a real zero.
 */
#include "util/number_text.h"

#include <limits>

namespace {

int DigitValue(char ch, int base) {
  // Starting at `base` makes an unrecognised character fail the last test.
  int value = base;
  if (ch >= '0' && ch <= '9') value = ch - '0';
  if (base == 16 && ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  if (base == 16 && ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

int32_t ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return 0;

  // The magnitude may reach 2^31 (for the most negative value); past that it is out of range.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return 0;
    magnitude = magnitude * base + digit;
    // Checking after each digit keeps `magnitude` far from overflowing 64 bits.
    if (magnitude > kLimit) return 0;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  // Only "-2147483648" may use the full limit; without the sign it gives 0.
  if (value > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(value);
}

std::string DecimalText(int64_t value) { return std::to_string(value); }
