#include "data/record_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/program_end.h"

RecordFile RecordFile::Open(std::string_view dosName, std::size_t recordSize) {
  return RecordFile(DosFile(dosName, DosFile::Mode::kOpenExisting), recordSize);
}

RecordFile RecordFile::OpenForReading(std::string_view dosName, std::size_t recordSize) {
  return RecordFile(DosFile(dosName, DosFile::Mode::kReadOnly), recordSize);
}

RecordFile RecordFile::Create(std::string_view dosName, std::size_t recordSize) {
  return RecordFile(DosFile(dosName, DosFile::Mode::kCreate), recordSize);
}

namespace {

struct KeptFile {
  std::string dosName;
  std::string path;  // the name resolved when it was opened
  uint64_t identity = 0;
  RecordFile file;
};

// A kept file's entry in the session's list: what a look-up compares and the hold checks
// read lie together, so a look-up under the lock (a sale makes some twenty) touches a few
// cache lines of one array rather than each file's. With 32 nodes taking turns, those
// lines are cold in every hold, and chasing them cost a tenth of the hold's own work.
struct KeptEntry {
  static constexpr std::size_t kShortName = 15;
  std::array<char, kShortName> shortName{};  // the name, when it fits (a DOS name does)
  uint8_t nameLength = 0;
  uint32_t recordSize = 0;
  uint64_t checkedInHold = 0;  // the hold of the game lock it was last checked in
  std::unique_ptr<KeptFile> kept;

  bool isFor(std::string_view dosName, std::size_t size) const {
    if (recordSize != size || nameLength != std::min(dosName.size(), std::size_t{255})) return false;
    if (dosName.size() <= kShortName) return std::equal(dosName.begin(), dosName.end(), shortName.begin());
    return kept->dosName == dosName;
  }
};

// What follows is a session's own, so it is kept for each thread: a node is one process
// with one session thread, and a test runs several nodes as threads of one process, each
// taking the game lock on a descriptor of its own. A node's checks before its lock must
// not touch what another node's thread uses under it.

// Holds of the game lock are numbered; 0 stands for none.
thread_local uint64_t lastHold = 0;
thread_local uint64_t currentHold = 0;
// Writes through any record file of this session, counted: each one ends what was
// remembered.
thread_local uint64_t writesMade = 0;
// Of those, the writes through files not kept, which may be the same file as a kept one.
thread_local uint64_t unkeptWritesMade = 0;

// The few files a session keeps: GAMEDATA.DAT, TICKETS.DAT, USERDATA.DAT, DEPOSIT.DAT,
// BANKBOOK.DAT and the change record.
std::vector<KeptEntry>& KeptFiles() {
  thread_local std::vector<KeptEntry> files;
  return files;
}

// The kept file of that name and record size, still the one the name leads to; null when
// none is kept or the name now leads elsewhere (the stale one is closed).
RecordFile* StillKept(std::string_view dosName, std::size_t recordSize) {
  auto& files = KeptFiles();
  auto found = std::find_if(files.begin(), files.end(), [&](const KeptEntry& entry) { return entry.isFor(dosName, recordSize); });
  if (found == files.end()) return nullptr;
  if (currentHold != 0 && found->checkedInHold == currentHold) return &found->kept->file;
  KeptFile& kept = *found->kept;
  // One stat: the name still leads to the descriptor's file, and so tells its length.
  int64_t length = -1;
  if (PathIdentity(kept.path, &length) == kept.identity) {
    found->checkedInHold = currentHold;
    kept.file.rememberLength(length);
    return &kept.file;
  }
  files.erase(found);  // closes the old descriptor
  return nullptr;
}

}  // namespace

RecordFile* RecordFile::KeptIfThere(std::string_view dosName, std::size_t recordSize) {
  if (RecordFile* kept = StillKept(dosName, recordSize)) return kept;
  return IsRegularFile(dosName) ? &Kept(dosName, recordSize) : nullptr;
}

RecordFile& RecordFile::Kept(std::string_view dosName, std::size_t recordSize, Missing missing) {
  if (RecordFile* kept = StillKept(dosName, recordSize)) return *kept;
  auto& files = KeptFiles();
  if (missing == Missing::kCreate && !IsRegularFile(dosName)) Create(dosName, recordSize).close();
  RecordFile file = Open(dosName, recordSize);
  file.kept_ = true;
  const uint64_t identity = file.identity();
  KeptEntry entry;
  std::copy_n(dosName.begin(), std::min(dosName.size(), KeptEntry::kShortName), entry.shortName.begin());
  entry.nameLength = static_cast<uint8_t>(std::min(dosName.size(), std::size_t{255}));
  entry.recordSize = static_cast<uint32_t>(recordSize);
  entry.checkedInHold = currentHold;
  entry.kept = std::make_unique<KeptFile>(KeptFile{std::string(dosName), ResolveDosName(dosName), identity, std::move(file)});
  files.push_back(std::move(entry));
  return files.back().kept->file;
}

void RecordFile::KeepChecksFor(bool lockHeld) { currentHold = lockHeld ? ++lastHold : 0; }

void RecordFile::CheckKeptBeforeHold(std::string_view renamedUnderLock) {
  const uint64_t comingHold = lastHold + 1;
  std::erase_if(KeptFiles(), [&](KeptEntry& entry) {
    if (entry.kept->dosName == renamedUnderLock) return false;
    if (PathIdentity(entry.kept->path) != entry.kept->identity) return true;
    entry.checkedInHold = comingHold;
    return false;
  });
}

RecordFile RecordFile::CreateNew(std::string_view dosName, std::size_t recordSize) {
  return RecordFile(DosFile(dosName, DosFile::Mode::kCreateNew), recordSize);
}

int64_t RecordFile::byteLength() {
  if (const int64_t known = knownLength(); known >= 0) return known;
  const int64_t length = file_.size();
  rememberLength(length);
  return length;
}

int64_t RecordFile::knownLength() const {
  const bool known = kept_ && currentHold != 0 && knownLengthInHold_ == currentHold &&
                     knownLengthAfterUnkept_ == unkeptWritesMade;
  return known ? knownLength_ : -1;
}

void RecordFile::rememberLength(int64_t length) {
  if (!kept_ || currentHold == 0 || length < 0) return;
  knownLength_ = length;
  knownLengthInHold_ = currentHold;
  knownLengthAfterUnkept_ = unkeptWritesMade;
}

void RecordFile::lengthAfterWrite(int64_t known, int64_t reach) {
  if (known < 0 || reach < 0) return;
  rememberLength(std::max(known, reach));
}

int64_t RecordFile::recordCount() { return byteLength() / static_cast<int64_t>(recordSize_); }

void RecordFile::seek(int64_t record) { position_ = record; }

std::size_t RecordFile::readRemembering(int64_t offset, std::span<uint8_t> out) {
  const bool inHold = kept_ && currentHold != 0;
  if (inHold && rememberedInHold_ == currentHold && rememberedAfterWrite_ == writesMade && rememberedAt_ == offset &&
      remembered_.size() == out.size()) {
    std::copy(remembered_.begin(), remembered_.end(), out.begin());
    return out.size();
  }
  const size_t got = file_.readAt(offset, out);
  if (inHold && got == out.size()) {
    remembered_.assign(out.begin(), out.end());
    rememberedAt_ = offset;
    rememberedInHold_ = currentHold;
    rememberedAfterWrite_ = writesMade;
  }
  return got;
}

// Called before each write; the length stays unknown unless the write ends well.
void RecordFile::forget() {
  ++writesMade;
  if (!kept_) ++unkeptWritesMade;
  knownLengthInHold_ = 0;
}

std::size_t RecordFile::readBytesAt(int64_t offset, std::span<uint8_t> bytes) { return readRemembering(offset, bytes); }

void RecordFile::writeBytesAt(int64_t offset, std::span<const uint8_t> bytes) {
  const int64_t known = knownLength();
  forget();
  file_.writeAt(offset, bytes);
  lengthAfterWrite(known, offset + static_cast<int64_t>(bytes.size()));
}

void RecordFile::appendBytesAt(int64_t offset, std::span<const uint8_t> bytes) {
  const int64_t known = knownLength();
  forget();
  file_.append(offset, bytes, known);
  lengthAfterWrite(known, offset + static_cast<int64_t>(bytes.size()));
}

void RecordFile::read(std::span<uint8_t> out) {
  const size_t got = readRemembering(byteOffset(), out);
  if (got < out.size()) throw RunTimeError{dos_error::kReadError, file_.name() + ": read past the end of the file"};
  position_ += static_cast<int64_t>(out.size() / recordSize_);
}

std::size_t RecordFile::readSome(std::span<uint8_t> out) {
  const size_t wholeRecords = out.size() / recordSize_;
  const size_t got = file_.readAt(byteOffset(), out.first(wholeRecords * recordSize_));
  position_ += static_cast<int64_t>(got / recordSize_);
  return got / recordSize_;
}

void RecordFile::write(std::span<const uint8_t> records) {
  const int64_t known = knownLength();
  forget();
  file_.writeAt(byteOffset(), records);
  lengthAfterWrite(known, byteOffset() + static_cast<int64_t>(records.size()));
  position_ += static_cast<int64_t>(records.size() / recordSize_);
}

void RecordFile::writeAt(int64_t record, std::span<const uint8_t> records) {
  seek(record);
  write(records);
}

int64_t RecordFile::append(std::span<const uint8_t> records) {
  const int64_t first = recordCount();
  const int64_t known = knownLength();
  const int64_t offset = first * static_cast<int64_t>(recordSize_);
  forget();
  file_.append(offset, records, known);
  lengthAfterWrite(known, offset + static_cast<int64_t>(records.size()));
  position_ = first + static_cast<int64_t>(records.size() / recordSize_);
  return first;
}

void RecordFile::truncate(int64_t records) {
  forget();
  file_.truncate(records * static_cast<int64_t>(recordSize_));
  position_ = std::min(position_, records);
}

void RecordFile::sync() { file_.sync(); }

void RecordFile::close() { file_.close(); }
