#pragma once
// One file of fixed-size records: record n at byte n x record size. Every failing
// operation throws RunTimeError (a short read is error 100).

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "host/file_system.h"

class RecordFile {
 public:
  // The file must exist; opened for reading and writing.
  static RecordFile Open(std::string_view dosName, std::size_t recordSize);
  // The file must exist; opened for reading only (a file another program owns may be
  // protected against writing).
  static RecordFile OpenForReading(std::string_view dosName, std::size_t recordSize);
  // Created empty, or truncated when it exists.
  static RecordFile Create(std::string_view dosName, std::size_t recordSize);
  // The file as Open() gives it, but kept open from one call to the next, so that a sale
  // under the game lock reads and writes and resolves no name. Each call checks that the
  // name still stands for the kept file (the draw replaces TICKETS.DAT by a rename; a
  // sysop may restore a file; a file server may answer ESTALE) and opens it again when not:
  // called under the lock, the file is the one the other nodes use. Stays valid until the
  // next call for the same name.
  // Missing::kCreate: a missing file is created empty first.
  enum class Missing { kFails, kCreate };
  static RecordFile& Kept(std::string_view dosName, std::size_t recordSize, Missing missing = Missing::kFails);
  // As Kept, but null where no file is there: a look that costs nothing more than Kept's
  // own check once the file is kept.
  static RecordFile* KeptIfThere(std::string_view dosName, std::size_t recordSize);
  // No other node renames a node file while this one holds the game lock, so a kept file
  // checked once in a hold is not checked again before the hold ends: the lock's holder
  // says when it takes (true) and lets go of (false) the lock. A hold that itself renames
  // over a kept file's name (the purge) uses that kept file no more before it ends.
  static void KeepChecksFor(bool lockHeld);
  // Checks every kept file but `renamedUnderLock` against its name now, just before the game
  // lock is taken, and counts that as the coming hold's check: no node renames or removes
  // those files, so a check under the lock would find nothing this one does not, while a
  // program outside the door, taking no lock of ours, may replace one at any moment either
  // way. A stale one is closed, and opened again when next used. The file the purge renames
  // under the lock is checked in the hold.
  static void CheckKeptBeforeHold(std::string_view renamedUnderLock);
  // A scratch file made anew (DosFile::Mode::kCreateNew).
  static RecordFile CreateNew(std::string_view dosName, std::size_t recordSize);

  std::size_t recordSize() const { return recordSize_; }
  int64_t byteLength();
  int64_t recordCount();  // whole records only
  int64_t position() const { return position_; }  // in records

  void seek(int64_t record);
  // Reads `count` records at the position into `out` (count x record size bytes); fails
  // with error 100 when fewer bytes are there. The position moves past them.
  void read(std::span<uint8_t> out);
  // Reads up to out.size() bytes of whole records at the position; returns the number of
  // whole records read. For scanning a file in large blocks.
  std::size_t readSome(std::span<uint8_t> out);
  void write(std::span<const uint8_t> records);
  void writeAt(int64_t record, std::span<const uint8_t> records);
  // Writes the records at the boundary after the last whole record, over any partial one
  // there, all of them or none (DosFile::append). Returns the index of the first; the
  // position moves past them.
  int64_t append(std::span<const uint8_t> records);
  void truncate(int64_t records);  // cuts the file to that many records
  // At a byte offset, for a change's planned writes (data/intent_record.h): as DosFile's
  // readAt, writeAt and append.
  std::size_t readBytesAt(int64_t offset, std::span<uint8_t> bytes);
  void writeBytesAt(int64_t offset, std::span<const uint8_t> bytes);
  void appendBytesAt(int64_t offset, std::span<const uint8_t> bytes);
  void sync();
  void syncWhileWriting() { file_.syncWhileWriting(); }  // see DosFile
  // A hint that those records will not be read again soon (see DosFile).
  void dropCachedRecords(int64_t first, int64_t count) {
    file_.dropCached(first * static_cast<int64_t>(recordSize_), count * static_cast<int64_t>(recordSize_));
  }
  void close();
  uint64_t identity() { return file_.identity(); }  // changes when the name is renamed over
  DosFile& lockable() { return file_; }  // for a record lock on the kept descriptor
  // A kept file's length, once looked at in a hold (the check of its name gives it too),
  // stays known for the rest of the hold: this run's writes through it move it on, and
  // nothing else writes the file meanwhile but a write of this run through a file not
  // kept, which makes it unknown. Spares a sale's size look, and its append's.
  void rememberLength(int64_t length);
  bool takeOwnerAndModeOf(std::string_view dosName) { return file_.takeOwnerAndModeOf(dosName); }  // see DosFile

 private:
  RecordFile(DosFile file, std::size_t recordSize) : file_(std::move(file)), recordSize_(recordSize) {}
  int64_t byteOffset() const { return position_ * static_cast<int64_t>(recordSize_); }
  // A kept file under the game lock keeps the bytes it last read at one place until this
  // run writes through any record file: a change reads each record it rewrites again for
  // its before bytes, just after the session's own read of it, and gets them from memory.
  // No node writes these files while this one holds the lock, and a program that takes no
  // lock of ours (the bank door) could write between the two reads as well as before them.
  std::size_t readRemembering(int64_t offset, std::span<uint8_t> out);
  void forget();
  int64_t knownLength() const;  // -1: not known
  // A write through this file ended well: `known` the length before it (-1: not known),
  // `reach` the byte after its last.
  void lengthAfterWrite(int64_t known, int64_t reach);
  DosFile file_;
  std::size_t recordSize_;
  int64_t position_ = 0;
  bool kept_ = false;
  int64_t rememberedAt_ = -1;
  uint64_t rememberedInHold_ = 0;
  uint64_t rememberedAfterWrite_ = 0;
  std::vector<uint8_t> remembered_;
  int64_t knownLength_ = -1;
  uint64_t knownLengthInHold_ = 0;
  uint64_t knownLengthAfterUnkept_ = 0;
};
