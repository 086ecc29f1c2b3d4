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
// A waiter's work left for the lock's holder to do in its hold (data/sale_hand_over.h): told
// which file it waits on and its place in this host's queue when its first try fails, and
// asked between tries whether the holder has done it.
struct LockHandOver {
  std::function<void(uint64_t lockedFile, uint32_t queueNumber)> queued;
  std::function<bool()> handedOver;
};

class GameLock {
 public:
  enum class Counters { kMustExist, kCreateWhenMissing };
  GameLock(Platform& platform, const LockTalk& talk, Counters counters = Counters::kMustExist);
  // As above, GAMEDATA.DAT must exist; the wait ends without the lock when the holder did
  // the work (held() false).
  GameLock(Platform& platform, const LockTalk& talk, const LockHandOver& handOver);
  ~GameLock();
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

  // True when this lock's open created GAMEDATA.DAT: it is empty and waits for its first record.
  bool createdCounters() const { return created_; }
  bool held() const { return held_; }
  // GAMEDATA.DAT's identity, which tells one door directory's holders from another's.
  uint64_t lockedFile() const;

 private:
  GameLock(Platform& platform, const LockTalk& talk, Counters counters, const LockHandOver* handOver);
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
  // Taken only if no program holds the record now, for another node's sale made in this
  // hold, which must not wait on that node's caller's behalf: taken() tells.
  struct IfFree {};
  BankRecordLock(Platform& platform, int32_t recordIndex, IfFree);
  ~BankRecordLock();
  bool taken() const { return taken_; }
  BankRecordLock(const BankRecordLock&) = delete;
  BankRecordLock& operator=(const BankRecordLock&) = delete;

 private:
  Platform& platform_;
  int64_t start_;
  DosFile& file_;
  bool taken_ = true;
};

// For runs without a caller (the draw run, start-up before the line is open): the wait and
// a give-up go to the door log, the give-up also to the local console and the sysop.
LockTalk SysopLockTalk(Platform& platform);
