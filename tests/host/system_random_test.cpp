/*
 * UniformBelow is fed scripted words, so both its result and the number of words it draws are
 * pinned. SystemRandom cannot be scripted, so it is held only to its range and to loose
 * statistical bounds.
 */
#include "host/system_random.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Feeds the words given, then fails the test if more are asked for.
std::function<uint32_t()> Words(std::deque<uint32_t> words) {
  return [words]() mutable {
    if (words.empty()) {
      ADD_FAILURE() << "more words asked for than scripted";
      return uint32_t{0};
    }
    const uint32_t word = words.front();
    words.pop_front();
    return word;
  };
}

TEST(UniformBelow, RedrawsTheShortLastBlock) {
  // 2^32 = 3 * 1431655765 + 1: the one word 0xFFFFFFFF would favour 0.
  EXPECT_EQ(UniformBelow(3, Words({0xFFFFFFFF, 7})), 1u);
  EXPECT_EQ(UniformBelow(3, Words({0xFFFFFFFE})), 2u);  // 4294967294 = 3 * 1431655764 + 2
  // 2^32 mod 10 = 6: the six words from 4294967290 on are rejected.
  EXPECT_EQ(UniformBelow(10, Words({4294967290u, 4294967295u, 4294967289u})), 9u);
  // The empty script proves that a bound of 1 is answered without drawing a word.
  EXPECT_EQ(UniformBelow(1, Words({})), 0u);
  EXPECT_EQ(UniformBelow(1u << 31, Words({0xFFFFFFFF})), 0x7FFFFFFFu) << "a power of two rejects nothing";
}

TEST(SystemRandom, StaysInRangeReachesAll) {
  SystemRandom random;
  std::vector<int> counts(10, 0);
  for (int i = 0; i < 10000; ++i) {
    const uint32_t value = random.random(10);
    ASSERT_LT(value, 10u);
    ++counts[value];
  }
  // 10000 draws over ten values give about 1000 each with a standard deviation of 30, so a fair
  // source practically never strays 200.
  for (int count : counts) {
    EXPECT_GT(count, 800);
    EXPECT_LT(count, 1200);
  }
}

TEST(SystemRandom, TwoSourcesDiffer) {
  SystemRandom first;
  SystemRandom second;
  int same = 0;
  for (int i = 0; i < 64; ++i) same += first.random(1000000) == second.random(1000000);
  EXPECT_LT(same, 3);
}

}  // namespace
