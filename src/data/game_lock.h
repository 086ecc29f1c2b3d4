#pragma once
// The locks of the node-file store. Nodes sharing one door directory change the shared
// files (GAMEDATA.DAT, TICKETS.DAT, USERDATA.DAT, the bank door's DEPOSIT.DAT and
// BANKBOOK.DAT) only while they hold the game lock: lock, read the record again, change
// it, write it, unlock. A lock is never held while a caller's key is awaited.

#include <cstdint>
#include <functional>

#include "host/file_system.h"
#include "machine/platform.h"

// What a run says while it waits for a lock, and before it gives up.
struct LockTalk {
  std::function<void()> pleaseWait;  // once, after half a second of waiting
  std::function<void()> givingUp;    // the run then ends with exit_code::kLockTimeout
  // Between two tries of the game lock: the session's own watch (carrier, time, the sysop's
  // keys), which may end the run; nothing of the section is written yet.
  std::function<void()> whileWaiting;
};

// The byte of GAMEDATA.DAT that the game lock covers: far past the file's end, so the lock
// never touches the counters' bytes. GAMEDATA.DAT is never renamed or removed (the purge
// replaces TICKETS.DAT), so every run locks the same file.
inline constexpr int64_t kGameLockByte = int64_t{1} << 40;

// Holds the game lock from construction to destruction. While held, the run is in a
// critical section: a signal takes effect only after the lock is let go. Taking it first
// completes or undoes a change of money a run left half made (data/intent_record.h). When GAMEDATA.DAT is missing (it is
// created at start-up; gone means removed behind the door's back) there is nothing to lock
// and the operation under it fails where it always did. The lock's descriptor stays open
// from one hold to the next, checked against the name before each: opening and closing it
// for every sale made five more calls on the file all nodes lock.
class GameLock {
 public:
  enum class Counters { kMustExist, kCreateWhenMissing };
  GameLock(Platform& platform, const LockTalk& talk, Counters counters = Counters::kMustExist);
  ~GameLock();
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

  // True when this lock's open created GAMEDATA.DAT: it is empty and waits for its first record.
  bool createdCounters() const { return created_; }

 private:
  Platform& platform_;
  DosFile* file_ = nullptr;  // the session's lock descriptor; null when there is none
  bool created_ = false;
  bool held_ = false;  // a critical section (host/process_signals.h) while held
};

// A write lock on the caller's record in DEPOSIT.DAT while this run changes it, taken
// under the game lock. The bank door takes no lock of ours; the range keeps out only
// programs that lock that record with fcntl. It is taken on the descriptor the bank
// store keeps (RecordFile::Kept), checked against its name just before the game lock was
// taken, so the lock opens and resolves nothing; it must go before the game lock does.
class BankRecordLock {
 public:
  BankRecordLock(Platform& platform, int32_t recordIndex, const LockTalk& talk);
  ~BankRecordLock();
  BankRecordLock(const BankRecordLock&) = delete;
  BankRecordLock& operator=(const BankRecordLock&) = delete;

 private:
  Platform& platform_;
  int64_t start_;
  DosFile& file_;
};

// For runs without a caller (the draw run, start-up before the line is open): the wait and
// a give-up go to the door log, the give-up also to the local console and the sysop.
LockTalk SysopLockTalk(Platform& platform);
