#pragma once
// Locks between the door's processes on one door directory. The program reaches them
// through the platform, so a test build can hand in locks that hold nothing and show what
// the door does without them.

#include <cstdint>
#include <functional>

class DosFile;

// How long a lock is waited for: `notice` is called once when the wait passes the first
// limit (for a "Please wait..." to the caller), and the wait gives up at the second.
struct LockPatience {
  int noticeAfterMilliseconds = 500;
  int giveUpAfterMilliseconds = 60000;
};

class FileLocks {
 public:
  virtual ~FileLocks() = default;
  // Write-locks `length` bytes of the open file from `start`, waiting while another holder
  // has any of them. False when the patience ran out. Closing the file releases the lock.
  virtual bool lock(DosFile& file, int64_t start, int64_t length, const LockPatience& patience,
                    const std::function<void()>& notice) = 0;
};

// fcntl open-file-description locks: they hold between processes and between threads, and
// closing another descriptor of the same file does not drop them.
FileLocks& OpenFileDescriptionLocks();
