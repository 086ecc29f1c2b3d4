#include "host/system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>

uint32_t UniformBelow(uint32_t n, const std::function<uint32_t()>& nextWord) {
  if (n <= 1) return 0;
  // 2^32 mod n words at the top would fall in a short last block: reject them.
  const uint32_t excess = static_cast<uint32_t>((uint64_t{1} << 32) % n);
  const uint32_t limit = static_cast<uint32_t>((uint64_t{1} << 32) - excess - 1);  // largest accepted word
  uint32_t word = nextWord();
  while (word > limit) word = nextWord();
  return word % n;
}

uint32_t SystemRandom::random(uint32_t n) {
  return UniformBelow(n, [this] { return nextWord(); });
}

uint32_t SystemRandom::nextWord() {
  if (used_ == sizeof pool_) {
    size_t filled = 0;
    while (filled < sizeof pool_) {
      const ssize_t got = getrandom(pool_ + filled, sizeof pool_ - filled, 0);
      if (got > 0) {
        filled += static_cast<size_t>(got);
      } else if (errno != EINTR) {
        // A draw must never fall back on a guessable seed.
        std::fputs("zgame: the system's random source failed\n", stderr);
        std::abort();
      }
    }
    used_ = 0;
  }
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word = (word << 8) | pool_[used_++];
  return word;
}
