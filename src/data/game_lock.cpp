#include "data/game_lock.h"

#include <string>

#include "data/bank_files.h"
#include "data/bank_records.h"
#include "data/door_log.h"
#include "data/intent_record.h"
#include "data/door_files.h"
#include "data/record_file.h"
#include "host/process_signals.h"
#include "machine/program_end.h"

namespace {

// Nothing has been written when this is called: every critical section takes its lock
// before its first write, so giving up leaves no change half made.
[[noreturn]] void GiveUp(const Platform& platform, const LockTalk& talk, const std::string& what) {
  LogEvent("gave up: " + what + " stayed locked by another node for " +
           std::to_string(platform.lockPatience.giveUpAfterMilliseconds / 1000) + " seconds");
  if (talk.givingUp) talk.givingUp();
  throw ProgramEnd{exit_code::kLockTimeout, "lock wait"};
}

// False when the wait ended with the waiter's work done by the holder.
bool Lock(Platform& platform, DosFile& file, int64_t start, int64_t length, const LockTalk& talk,
          const std::function<void()>& check, const std::string& what, const LockHandOver* handOver = nullptr,
          uint64_t lockedFile = 0) {
  LockWait wait{platform.clock, platform.lockPatience, talk.pleaseWait, check, nullptr, nullptr};
  if (handOver != nullptr) {
    wait.queued = [handOver, lockedFile](uint32_t number) { handOver->queued(lockedFile, number); };
    wait.handedOver = handOver->handedOver;
  }
  if (platform.locks.lock(file, start, length, wait)) return true;
  if (handOver != nullptr && handOver->handedOver()) return false;
  GiveUp(platform, talk, what);
}

// GAMEDATA.DAT opened for its lock, and which file that was. A session's own, as its kept
// record files are (data/record_file.cpp): a test's nodes are threads of one process, and
// each must lock on a descriptor of its own.
struct LockDescriptor {
  DosFile file;
  std::string path;  // the name resolved when it was opened
  uint64_t identity = 0;
};
thread_local LockDescriptor lockDescriptor;

// The descriptor to lock, opened again when the name now leads elsewhere (a file restored,
// another door directory) or nowhere. Null when GAMEDATA.DAT is missing and must exist;
// `created` tells that this open made the file.
DosFile* LockDescriptorFor(GameLock::Counters counters, bool& created) {
  LockDescriptor& kept = lockDescriptor;
  std::string path = ResolveDosName(kCountersFile);
  const uint64_t onDisk = PathIdentity(path);
  if (kept.file.isOpen() && onDisk != 0 && onDisk == kept.identity && path == kept.path) return &kept.file;
  kept = LockDescriptor{};  // closes a stale one, which holds no lock between holds
  if (onDisk == 0 && counters == GameLock::Counters::kMustExist) return nullptr;
  DosFile file(kCountersFile, onDisk != 0 ? DosFile::Mode::kOpenExisting : DosFile::Mode::kOpenOrCreate);
  created = onDisk == 0;
  kept.identity = file.identity();
  kept.path = std::move(path);
  kept.file = std::move(file);
  return &kept.file;
}

}  // namespace

GameLock::GameLock(Platform& platform, const LockTalk& talk, Counters counters) : GameLock(platform, talk, counters, nullptr) {}

GameLock::GameLock(Platform& platform, const LockTalk& talk, const LockHandOver& handOver)
    : GameLock(platform, talk, Counters::kMustExist, &handOver) {}

uint64_t GameLock::lockedFile() const { return file_ != nullptr ? lockDescriptor.identity : 0; }

GameLock::GameLock(Platform& platform, const LockTalk& talk, Counters counters, const LockHandOver* handOver)
    : platform_(platform) {
  file_ = LockDescriptorFor(counters, created_);
  if (file_ == nullptr) return;
  DosFile& file = *file_;
  // Names are resolved before the lock, so that its hold reads and writes; only the ticket
  // file, which the purge replaces under the lock, is checked in it.
  RecordFile::CheckKeptBeforeHold(kTicketsFile);
  if (!Lock(platform, file, kGameLockByte, 1, talk, talk.whileWaiting, "the game lock", handOver,
            lockDescriptor.identity)) {
    return;  // the holder made the change this lock was wanted for
  }
  // Another node may have created the file, and not yet taken the lock to write its first
  // record, between the look above and this lock: it is given a moment to do so. A file
  // that stays empty is a damaged one, and its read fails as it always did.
  constexpr int kCreatorTurns = 50;
  constexpr int kCreatorTurnMilliseconds = 20;
  for (int turn = 0; counters == Counters::kCreateWhenMissing && !created_ && turn < kCreatorTurns; ++turn) {
    if (file.size() != 0) break;
    platform.locks.release(file, kGameLockByte, 1);
    platform.clock.pause(kCreatorTurnMilliseconds);
    Lock(platform, file, kGameLockByte, 1, talk, talk.whileWaiting, "the game lock");
  }
  ProcessSignals::enterCriticalSection();
  held_ = true;
  // Kept record files are checked against their names once in each hold, the leftover
  // change's settling included.
  RecordFile::KeepChecksFor(true);
  try {
    ResolveLeftoverChange(platform, talk);
  } catch (...) {
    held_ = false;
    RecordFile::KeepChecksFor(false);
    // The descriptor stays open, so the lock must be let go here.
    platform.locks.release(file, kGameLockByte, 1);
    ProcessSignals::leaveCriticalSection();
    throw;
  }
}

GameLock::~GameLock() {
  if (!held_) return;
  RecordFile::KeepChecksFor(false);
  platform_.locks.release(*file_, kGameLockByte, 1);
  ProcessSignals::leaveCriticalSection();
}

namespace {
constexpr auto kBankRecordSize = static_cast<int64_t>(BankAccountRecord::kSize);
}

BankRecordLock::BankRecordLock(Platform& platform, int32_t recordIndex, const LockTalk& talk)
    : platform_(platform),
      start_(int64_t{recordIndex} * kBankRecordSize),
      file_(RecordFile::Kept(kBankAccountsFile, BankAccountRecord::kSize).lockable()) {
  // Taken under the game lock, perhaps after a write (a price returned), so the session's
  // checks wait for its next key: ending here could leave a change half made.
  Lock(platform, file_, start_, kBankRecordSize, talk, nullptr, "the caller's DEPOSIT.DAT record");
}

BankRecordLock::BankRecordLock(Platform& platform, int32_t recordIndex, IfFree)
    : platform_(platform),
      start_(int64_t{recordIndex} * kBankRecordSize),
      file_(RecordFile::Kept(kBankAccountsFile, BankAccountRecord::kSize).lockable()) {
  taken_ = file_.tryLockRange(start_, kBankRecordSize);
}

// Every node takes a bank record lock under the game lock, so none waits for another's: a
// waiter here waits for the bank door, whose release moves none of our wake words.
BankRecordLock::~BankRecordLock() {
  if (taken_) platform_.locks.releaseUnwaited(file_, start_, kBankRecordSize);
}

LockTalk SysopLockTalk(Platform& platform) {
  return LockTalk{
      [] { LogEvent("waiting for another node to release the lottery files"); },
      [&platform] {
        const std::string line = "The lottery files stayed locked by another node; the run ends.";
        platform.console.writePlain(line);
        platform.console.writeLineEnd();
        platform.noteForSysop(line);
      },
      nullptr,
  };
}
