// The draw's night record decoded from any bytes: what decodes encodes back to the same
// bytes, apart from the unused bytes of the digit fields (written as zeros), and decodes
// again to the same record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "draw/night_record.h"
#include "fuzz_check.h"

namespace {

constexpr size_t kDigitsOffset = 38;
constexpr size_t kDigitsFields = 5;
constexpr size_t kDigitsCapacity = 5;

// Inside a digit field past its text, where the encoder writes zeros.
bool UnusedDigitByte(std::span<const uint8_t> bytes, size_t at) {
  if (at < kDigitsOffset || at >= kDigitsOffset + kDigitsFields * (kDigitsCapacity + 1)) return false;
  const size_t field = kDigitsOffset + (at - kDigitsOffset) / (kDigitsCapacity + 1) * (kDigitsCapacity + 1);
  return at > field + bytes[field];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> in(data, size);
  const std::optional<NightRecord> night = DecodeNight(in);
  if (!night) return 0;
  const std::vector<uint8_t> out = EncodeNight(*night);
  FUZZ_CHECK(out.size() == in.size());
  for (size_t at = 0; at < out.size(); ++at) FUZZ_CHECK(UnusedDigitByte(in, at) ? out[at] == 0 : out[at] == in[at]);
  const std::optional<NightRecord> again = DecodeNight(out);
  FUZZ_CHECK(again && EncodeNight(*again) == out);
  return 0;
}
