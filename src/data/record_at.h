#pragma once
// One record read or written at its index in a file kept open under the game lock
// (RecordFile::Kept): the loads and saves of the stores that hold one record in all, or
// one record a caller (RecordsByIndex).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "data/record_file.h"

template <typename Record, typename Decode>
Record LoadRecordAt(const char* fileName, int32_t recordIndex, Decode decode) {
  RecordFile& file = RecordFile::Kept(fileName, Record::kSize);
  std::array<uint8_t, Record::kSize> bytes;
  file.seek(recordIndex);
  file.read(bytes);
  return decode(std::span<const uint8_t, Record::kSize>(bytes));
}

template <typename Record>
void SaveRecordAt(const char* fileName, int32_t recordIndex, const Record& record) {
  RecordFile::Kept(fileName, Record::kSize).writeAt(recordIndex, Encode(record));
}

// `held` becomes the record on disk when that differs from `seen`, what the run last saw
// there; nothing is read when it has seen none.
template <typename Record, typename Decode>
void RefreshRecordAt(const char* fileName, Record& held, const std::optional<Record>& seen, int32_t recordIndex,
                     Decode decode) {
  if (!seen) return;
  const Record onDisk = LoadRecordAt<Record>(fileName, recordIndex, decode);
  if (!(onDisk == *seen)) held = onDisk;
}

// A file of one record a caller, each found by its index.
template <typename Record, Record (*decode)(std::span<const uint8_t, Record::kSize>)>
struct RecordsByIndex {
  const char* fileName;

  Record load(int32_t recordIndex) const { return LoadRecordAt<Record>(fileName, recordIndex, decode); }
  // Writes the whole record over its place.
  void save(const Record& record, int32_t recordIndex) const { SaveRecordAt(fileName, recordIndex, record); }
  // The caller's record read again under the lock (RefreshRecordAt): `held` becomes what is
  // on disk when another session wrote it since this run last saw it (`seen`), so the change
  // about to be made builds on that. A run that has not seen the record holds the only copy.
  void refresh(Record& held, const std::optional<Record>& seen, int32_t recordIndex) const {
    RefreshRecordAt(fileName, held, seen, recordIndex, decode);
  }
};
