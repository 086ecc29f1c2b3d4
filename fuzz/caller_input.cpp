// The caller-input decoder on any bytes, telnet or not: the ring never holds more than its
// size, a held sequence is gone once its wait is over, and the keys do not depend on how
// the line split the bytes (all at once, or one read a byte).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "caller_line/caller_input.h"

namespace {

// Keys of `bytes` fed in pieces of `piece` bytes, all at one moment, then the wait run out.
std::vector<uint8_t> Keys(bool telnet, const uint8_t* bytes, size_t size, size_t piece) {
  CallerInput input(telnet);
  for (size_t at = 0; at < size; at += piece) {
    input.feed(bytes + at, size - at < piece ? size - at : piece, 0);
    FUZZ_CHECK(input.size() <= CallerInput::kRingBytes);
  }
  input.expire(CallerInput::kSequenceWaitMs);
  FUZZ_CHECK(input.heldUntil() == -1);
  FUZZ_CHECK(input.dropped() == 0);  // no more bytes than the ring holds went in
  std::vector<uint8_t> keys;
  while (!input.empty()) keys.push_back(input.take());
  FUZZ_CHECK(keys.size() <= size);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool telnet = (data[0] & 1) != 0;
  ++data;
  --size;
  if (size > CallerInput::kRingBytes) size = CallerInput::kRingBytes;
  const std::vector<uint8_t> whole = Keys(telnet, data, size, size == 0 ? 1 : size);
  FUZZ_CHECK(Keys(telnet, data, size, 1) == whole);

  // A flood: the ring keeps its bound and counts what it had to drop.
  CallerInput flood(telnet);
  for (int round = 0; round < 3; ++round) flood.feed(data, size, round);
  FUZZ_CHECK(flood.size() <= CallerInput::kRingBytes);
  return 0;
}
