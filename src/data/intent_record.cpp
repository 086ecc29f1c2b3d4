#include "data/intent_record.h"

#include <algorithm>
#include <string>

#include "data/bank_files.h"
#include "data/bank_records.h"
#include "data/byte_order.h"
#include "data/door_log.h"
#include "data/door_files.h"
#include "data/lottery_records.h"
#include "data/record_file.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "util/text.h"

namespace {

constexpr uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 3 + 1 + 36 + 1 + 1;
constexpr std::size_t kSumSize = 4;
constexpr std::size_t kWriteHeaderSize = 1 + 1 + 8 + 2 + 2;  // file, append flag, offset, two lengths

const char* NameOf(IntentFile file) {
  switch (file) {
    case IntentFile::kTickets:
      return kTicketsFile;
    case IntentFile::kCounters:
      return kCountersFile;
    case IntentFile::kLotteryAccounts:
      return kAccountsFile;
    case IntentFile::kBankAccounts:
      return kBankAccountsFile;
    case IntentFile::kBankbook:
      return kBankbookFile;
  }
  return "";
}

bool IsIntentFile(uint8_t code) { return code >= 1 && code <= 5; }

const char* KindText(IntentKind kind) {
  switch (kind) {
    case IntentKind::kSale:
      return "sale";
    case IntentKind::kPrizeCredit:
      return "prize credit";
    case IntentKind::kTransfer:
      return "transfer";
  }
  return "change";
}

uint32_t SumOf(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (const uint8_t byte : bytes) sum += byte;
  return sum;
}

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  out.resize(out.size() + 4);
  WriteInt32(out, out.size() - 4, value);
}

void PutLength(std::vector<uint8_t>& out, std::size_t length) {
  out.push_back(static_cast<uint8_t>(length));
  out.push_back(static_cast<uint8_t>(length >> 8));
}

void PutBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  PutLength(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads forward through a record; any read past its end marks it damaged.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  std::size_t position() const { return position_; }
  std::span<const uint8_t> take(std::size_t count) {
    if (!ok_ || bytes_.size() - position_ < count) {
      ok_ = false;
      return {};
    }
    const auto part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
  }
  uint8_t byte() {
    const auto part = take(1);
    return part.empty() ? 0 : part[0];
  }
  std::vector<uint8_t> counted() {
    const auto length = take(2);
    if (length.empty()) return {};
    const auto part = take(static_cast<std::size_t>(length[0]) | (static_cast<std::size_t>(length[1]) << 8));
    return {part.begin(), part.end()};
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

enum class Placed { kMade, kNotMade, kChangedSince };

Placed PlacedOf(const PlannedWrite& write) {
  const std::vector<uint8_t> now = BytesAt(write.file, write.offset, write.after.size());
  if (now == write.after) return Placed::kMade;
  if (write.append || now == write.before) return Placed::kNotMade;
  return Placed::kChangedSince;
}

std::size_t RecordSizeOf(IntentFile file) {
  switch (file) {
    case IntentFile::kTickets:
      return TicketRecord::kSize;
    case IntentFile::kCounters:
      return RaffleCounters::kSize;
    case IntentFile::kLotteryAccounts:
      return LotteryAccount::kSize;
    case IntentFile::kBankAccounts:
      return BankAccountRecord::kSize;
    case IntentFile::kBankbook:
      return BankbookEntry::kSize;
  }
  return 1;
}

// A changed file through the descriptor its store keeps (same name, same record size), so
// a change under the game lock resolves no names and checks each file once in a hold.
RecordFile* KeptIfThere(IntentFile file) { return RecordFile::KeptIfThere(NameOf(file), RecordSizeOf(file)); }
RecordFile& Kept(IntentFile file) { return RecordFile::Kept(NameOf(file), RecordSizeOf(file)); }

// The change record itself, read and written in bytes.
RecordFile& KeptRecord(RecordFile::Missing missing = RecordFile::Missing::kFails) {
  return RecordFile::Kept(kIntentFile, 1, missing);
}

// The bank door keeps out of a record only while a program holds its fcntl lock; `talk`
// given, the write takes that lock, else the run making the change holds it already.
void WriteBytes(Platform& platform, const LockTalk* talk, IntentFile file, int64_t offset,
                std::span<const uint8_t> bytes, bool append) {
  std::optional<BankRecordLock> bankRecord;
  if (file == IntentFile::kBankAccounts && talk != nullptr) {
    bankRecord.emplace(platform, static_cast<int32_t>(offset / static_cast<int64_t>(BankAccountRecord::kSize)), *talk);
  }
  if (append) {
    Kept(file).appendBytesAt(offset, bytes);  // at the planned place, whole or not at all
  } else {
    Kept(file).writeBytesAt(offset, bytes);
  }
}

// A made append found again at its planned place; one not made goes at the end of the
// file's whole records now, in case another program appended meanwhile.
int64_t AppendPlace(const PlannedWrite& write) {
  if (write.file != IntentFile::kBankbook) return write.offset;
  return Kept(write.file).recordCount() * static_cast<int64_t>(BankbookEntry::kSize);
}

void Note(const IntentRecord& intent, const std::string& what) {
  LogEvent(std::string("recovery: ") + KindText(intent.kind) + " of " + intent.caller.str() + " " + what);
}

// Completes or undoes the change as its commit write says; true when it was completed.
bool Resolve(Platform& platform, const LockTalk* talk, const IntentRecord& intent) {
  const bool committed = intent.commit < intent.writes.size() && PlacedOf(intent.writes[intent.commit]) == Placed::kMade;
  if (committed) {
    for (const PlannedWrite& write : intent.writes) {
      const Placed placed = PlacedOf(write);
      if (placed == Placed::kMade || write.after == write.before) continue;
      if (placed == Placed::kChangedSince) {
        Note(intent, std::string("completed without its write to ") + NameOf(write.file) + ", changed since");
        continue;
      }
      WriteBytes(platform, talk, write.file, write.append ? AppendPlace(write) : write.offset, write.after, write.append);
    }
  } else {
    for (auto write = intent.writes.rbegin(); write != intent.writes.rend(); ++write) {
      if (write->append || write->after == write->before) continue;
      const Placed placed = PlacedOf(*write);
      if (placed == Placed::kNotMade) continue;
      if (placed == Placed::kChangedSince) {
        Note(intent, std::string("undone without its write to ") + NameOf(write->file) + ", changed since");
        continue;
      }
      WriteBytes(platform, talk, write->file, write->offset, write->before, false);
    }
  }
  return committed;
}

// The record file stays from one change to the next, so that a change creates and removes
// no file under the game lock; clearing zeroes the `length` bytes a record took.
void ClearIntent(std::size_t length) {
  const std::vector<uint8_t> zeros(length, 0);
  KeptRecord().writeBytesAt(0, zeros);
}

// The record stands only once its first byte is written, which a kill cannot cut short:
// bytes written before it, whole or not, are no record (the file's first byte is zero from
// the last clear, or the file is new).
void WriteIntent(const std::vector<uint8_t>& record) {
  RecordFile& file = KeptRecord(RecordFile::Missing::kCreate);
  std::vector<uint8_t> unarmed = record;
  unarmed[0] = 0;
  file.writeBytesAt(0, unarmed);
  file.writeBytesAt(0, std::span(record).first(1));
}

}  // namespace

std::vector<uint8_t> Encode(const IntentRecord& intent) {
  // Sized once: the record is encoded under the game lock, where each regrowth of a vector
  // is a cold allocation and copy.
  std::size_t size = kHeaderSize + kSumSize;
  for (const PlannedWrite& write : intent.writes) size += kWriteHeaderSize + write.before.size() + write.after.size();
  std::vector<uint8_t> out;
  out.reserve(size);
  for (const uint8_t byte : {uint8_t{'Z'}, uint8_t{'I'}, kVersion, static_cast<uint8_t>(intent.kind)}) out.push_back(byte);
  out.resize(out.size() + CountedString<35>::kSize);
  WriteCountedString(out, 4, intent.caller);
  out.push_back(intent.commit);
  out.push_back(static_cast<uint8_t>(intent.writes.size()));
  for (const PlannedWrite& write : intent.writes) {
    out.push_back(static_cast<uint8_t>(write.file));
    out.push_back(write.append ? 1 : 0);
    PutInt32(out, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(write.offset))));
    PutInt32(out, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(write.offset) >> 32)));
    PutBytes(out, write.before);
    PutBytes(out, write.after);
  }
  PutInt32(out, static_cast<int32_t>(SumOf(out)));
  return out;
}

std::optional<IntentRecord> DecodeIntent(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize + kSumSize) return std::nullopt;
  Reader in(bytes);
  const auto magic = in.take(3);
  if (magic[0] != 'Z' || magic[1] != 'I' || magic[2] != kVersion) return std::nullopt;
  IntentRecord intent;
  const uint8_t kind = in.byte();
  if (kind < 1 || kind > 3) return std::nullopt;
  intent.kind = static_cast<IntentKind>(kind);
  intent.caller = ReadCountedString<35>(in.take(CountedString<35>::kSize), 0);
  intent.commit = in.byte();
  const uint8_t count = in.byte();
  for (uint8_t n = 0; n < count && in.ok(); ++n) {
    PlannedWrite write;
    const uint8_t file = in.byte();
    if (!IsIntentFile(file)) return std::nullopt;
    write.file = static_cast<IntentFile>(file);
    write.append = in.byte() != 0;
    const auto offset = in.take(8);
    if (!in.ok()) return std::nullopt;
    write.offset = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(ReadInt32(offset, 0))) |
                                        (static_cast<uint64_t>(static_cast<uint32_t>(ReadInt32(offset, 4))) << 32));
    write.before = in.counted();
    write.after = in.counted();
    intent.writes.push_back(std::move(write));
  }
  if (!in.ok() || intent.commit >= intent.writes.size()) return std::nullopt;
  const auto sum = in.take(kSumSize);
  if (!in.ok() || static_cast<uint32_t>(ReadInt32(sum, 0)) != SumOf(bytes.first(in.position() - kSumSize))) {
    return std::nullopt;
  }
  return intent;
}

std::vector<uint8_t> BytesAt(IntentFile file, int64_t offset, std::size_t size) {
  RecordFile* source = KeptIfThere(file);
  if (source == nullptr) return {};
  std::vector<uint8_t> bytes(size);
  bytes.resize(source->readBytesAt(offset, bytes));
  return bytes;
}

void MakeChange(Platform& platform, const IntentRecord& intent, ChangeFailure* failure) {
  // A record that failed to be written (the disk had no room) never stood: nothing of the
  // change is written before the whole record is.
  const std::vector<uint8_t> record = Encode(intent);
  try {
    WriteIntent(record);
  } catch (const RunTimeError&) {
    RecordFile* written = RecordFile::KeptIfThere(kIntentFile, 1);
    if (written != nullptr) {
      ClearIntent(static_cast<std::size_t>(std::min<int64_t>(written->byteLength(), static_cast<int64_t>(record.size()))));
    }
    throw;
  }
  try {
    for (const PlannedWrite& write : intent.writes) {
      if (!write.append && write.after == write.before) continue;
      WriteBytes(platform, nullptr, write.file, write.offset, write.after, write.append);
    }
  } catch (const RunTimeError&) {
    const bool committed = Resolve(platform, nullptr, intent);
    if (failure != nullptr) failure->committed = committed;
    ClearIntent(record.size());
    throw;
  }
  ClearIntent(record.size());
}

void ResolveLeftoverChange(Platform& platform, const LockTalk& talk) {
  RecordFile* record = RecordFile::KeptIfThere(kIntentFile, 1);
  if (record == nullptr) return;
  // A record, whole or not, armed or not, has its "I" in the first bytes; a cleared one is
  // zeros. The first read is no longer than a cleared record, so it meets no end of file.
  const auto zeros = [](const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
  };
  std::vector<uint8_t> bytes(64);
  bytes.resize(record->readBytesAt(0, bytes));
  if (zeros(bytes)) return;
  // A record of a few writes fits the next read; a longer one is read whole.
  bytes.resize(4096);
  bytes.resize(record->readBytesAt(0, bytes));
  if (bytes.size() == 4096) {
    bytes.resize(static_cast<std::size_t>(std::min<int64_t>(record->byteLength(), int64_t{1} << 20)));
    bytes.resize(record->readBytesAt(0, bytes));
  }
  // A record whose first byte is still zero was being written when its run died.
  const std::optional<IntentRecord> intent = DecodeIntent(bytes);
  if (!intent) {
    LogEvent(std::string("recovery: ") + kIntentFile + " cut short, its change never begun; dropped");
  } else {
    Note(*intent, Resolve(platform, &talk, *intent) ? "completed" : "undone");
  }
  ClearIntent(bytes.size());
}
