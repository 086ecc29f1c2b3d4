#pragma once
// Locks between the door's processes on one door directory. The program reaches them
// through the platform, so a test build can hand in locks that hold nothing and show what
// the door does without them.

#include <cstdint>
#include <functional>

class Clock;
class DosFile;

// How long a lock is waited for: `notice` is called once when the wait passes the first
// limit (for a "Please wait..." to the caller), and the wait gives up at the second.
struct LockPatience {
  int noticeAfterMilliseconds = 500;
  int giveUpAfterMilliseconds = 60000;
};

// What a wait for a lock does besides waiting. The wait tries the lock without blocking and
// sleeps on `clock` between tries, so no signal ever has to interrupt a lock call (network
// file systems mishandle an interrupted lock request).
struct LockWait {
  Clock& clock;  // measures the wait and sleeps between tries
  LockPatience patience;
  std::function<void()> notice;  // once, when the wait passes patience's first limit
  std::function<void()> check;   // between tries; may end the run (the caller hung up)
  // Where waiters on this host queue (host/lock_queue.h): once, with the waiter's number,
  // when its first try failed; it may then leave its work for the holder to do. Between
  // tries, `handedOver` true ends the wait, and lock() returns false with the lock not had.
  std::function<void(uint32_t queueNumber)> queued = nullptr;
  std::function<bool()> handedOver = nullptr;
};

class FileLocks {
 public:
  virtual ~FileLocks() = default;
  // Write-locks `length` bytes of the open file from `start`, waiting while another holder
  // has any of them. False when the patience ran out. Closing the file releases the lock.
  virtual bool lock(DosFile& file, int64_t start, int64_t length, const LockWait& wait) = 0;
  // Lets go of a range `lock` gave, so the next in line has it at once. Closing the file
  // lets go too, but the waiters then find it free only at their next try.
  virtual void release(DosFile& file, int64_t start, int64_t length);
  // Lets go of a range no process of the door can be waiting for, one taken only under
  // another lock that every taker holds first (a caller's bank record, under the game
  // lock): the wake a release makes would find nobody.
  void releaseUnwaited(DosFile& file, int64_t start, int64_t length);
};

// Where a range's waiting room lies: the same length this far past the range, beyond any
// byte a record or another lock could reach. The waiter next in line holds it.
inline constexpr int64_t kLockWaitingRoom = int64_t{1} << 42;

// fcntl open-file-description locks: they hold between processes and between threads, and
// closing another descriptor of the same file does not drop them.
FileLocks& OpenFileDescriptionLocks();

// The sleep between two tries of a lock: a millisecond at first, growing to 20 ms, so a
// lock freed at once is had at once and a long wait costs a few tries a second.
int NextLockRetryPause(int lastPauseMilliseconds);
