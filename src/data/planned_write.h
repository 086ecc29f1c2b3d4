#pragma once
// The writes of a change of money (data/intent_record.h) made from whole records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/intent_record.h"

// `after` over the record at `index`, with the bytes it replaces as they are now.
template <std::size_t kSize>
PlannedWrite RecordRewrite(IntentFile file, int64_t index, const std::array<uint8_t, kSize>& after) {
  const int64_t place = index * static_cast<int64_t>(kSize);
  return {file, false, place, BytesAt(file, place, kSize), {after.begin(), after.end()}};
}

// `after` appended at `place`, the end of the file's whole records.
inline PlannedWrite RecordAppend(IntentFile file, int64_t place, std::vector<uint8_t> after) {
  return {file, true, place, {}, std::move(after)};
}
