#pragma once
// Random numbers from the operating system's entropy (getrandom), so nobody can work out a
// draw from the time it ran or from earlier draws.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "machine/platform.h"

// Uniform in 0..n-1 from uniform 32-bit words: words from the incomplete last block of n
// values are drawn again, so no value is favoured.
uint32_t UniformBelow(uint32_t n, const std::function<uint32_t()>& nextWord);

class SystemRandom : public Random {
 public:
  uint32_t random(uint32_t n) override;

 private:
  uint32_t nextWord();

  unsigned char pool_[256] = {};
  size_t used_ = sizeof pool_;
};
