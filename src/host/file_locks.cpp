#include "machine/file_locks.h"

#include <algorithm>

#include "host/file_system.h"
#include "machine/platform.h"

namespace {

// The first in line tries the lock this often at the most, so a lock let go is taken up by
// the longest waiter before a newcomer's first try finds it free.
constexpr int kFirstInLinePause = 4;

// Fair without blocking: a waiter first takes the range's waiting room, and only the one
// that holds it tries the lock itself, soon and often. Without the room a newcomer's
// first try would win against waiters that sleep between tries, and a draw run could wait
// behind busy sales until none are left.
class DescriptionLocks : public FileLocks {
 public:
  bool lock(DosFile& file, int64_t start, int64_t length, const LockWait& wait) override {
    if (file.tryLockRange(start, length)) return true;
    const int64_t room = start + kLockWaitingRoom;
    const int64_t began = wait.clock.milliseconds();
    bool told = false;
    bool firstInLine = false;
    int pause = 0;
    while (true) {
      if (wait.check) wait.check();
      const int64_t waited = wait.clock.milliseconds() - began;
      if (!told && waited >= wait.patience.noticeAfterMilliseconds) {
        told = true;
        if (wait.notice) wait.notice();
      }
      const int64_t left = wait.patience.giveUpAfterMilliseconds - waited;
      if (left <= 0) return false;  // the room goes with the lock's file
      pause = NextLockRetryPause(pause);
      if (firstInLine) pause = std::min(pause, kFirstInLinePause);
      wait.clock.pause(static_cast<int>(std::min<int64_t>(pause, left)));
      if (!firstInLine) firstInLine = file.tryLockRange(room, length);
      if (firstInLine && file.tryLockRange(start, length)) {
        file.unlockRange(room, length);
        return true;
      }
    }
  }
};

}  // namespace

FileLocks& OpenFileDescriptionLocks() {
  static DescriptionLocks locks;
  return locks;
}

int NextLockRetryPause(int lastPauseMilliseconds) {
  constexpr int kLongest = 20;
  return std::clamp(lastPauseMilliseconds + lastPauseMilliseconds / 2 + 1, 1, kLongest);
}
