// The word-at-a-time byte tests agree with a plain byte loop for every byte value at every
// place in a text longer than two words, in front of and behind the byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc_screen/byte_scan.h"

namespace {

std::size_t FindByteBelowByByte(const std::string& text, std::size_t from, uint8_t limit) {
  for (std::size_t at = from; at < text.size(); ++at)
    if (static_cast<uint8_t>(text[at]) < limit) return at;
  return text.size();
}

bool IsPrintableAsciiByByte(const std::string& text) {
  for (const char c : text)
    if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) > 0x7E) return false;
  return true;
}

constexpr std::size_t kLength = 19;  // two whole words and a tail

struct Filler {
  const char* name;
  char byte;
};

class ByteScan : public testing::TestWithParam<Filler> {};

// Every byte value at every place, for each limit and start, scans as a plain byte loop does.
TEST_P(ByteScan, AgreesWithAByteLoop) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < kLength; ++place) {
      std::string text(kLength, GetParam().byte);
      text[place] = static_cast<char>(value);
      SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(place));
      ASSERT_EQ(IsPrintableAscii(text), IsPrintableAsciiByByte(text));
      for (const uint8_t limit : {uint8_t{1}, uint8_t{0x0E}, uint8_t{0x20}, uint8_t{0x80}}) {
        for (const std::size_t from : {std::size_t{0}, std::size_t{3}, place, kLength}) {
          ASSERT_EQ(FindByteBelow(text, from, limit), FindByteBelowByByte(text, from, limit))
              << "limit " << int{limit} << " from " << from;
        }
      }
    }
  }
}

// A filler below the limits, one high, and the extremes of printable ASCII either side.
INSTANTIATE_TEST_SUITE_P(Table, ByteScan,
                         testing::Values(Filler{"Letters", 'a'}, Filler{"Blank", ' '}, Filler{"Tilde", '~'},
                                         Filler{"HighCp437", '\xB3'}, Filler{"Control", '\x04'}),
                         [](const testing::TestParamInfo<Filler>& info) { return std::string(info.param.name); });

}  // namespace
