/*
 * Takes a range lock by trying, pausing and trying again until it succeeds or the patience runs
 * out.
 */
#include "platform/file_locks.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/platform.h"

namespace {

class DescriptionLocks : public FileLocks {
 public:
  bool lock(DosFile& file, int64_t start, int64_t length, const LockWait& wait) override {
    // A free range is taken without reading the clock or calling any callback.
    if (file.tryLockRange(start, length)) return true;
    const int64_t began = wait.clock.milliseconds();
    bool told = false;
    int pause = 0;
    while (true) {
      if (wait.check) wait.check();
      const int64_t waited = wait.clock.milliseconds() - began;
      if (!told && waited >= wait.patience.noticeAfterMilliseconds) {
        told = true;
        if (wait.notice) wait.notice();
      }
      const int64_t left = wait.patience.giveUpAfterMilliseconds - waited;
      if (left <= 0) return false;
      pause = NextLockRetryPause(pause);
      // The pause is cut to the time left, so the last try comes close to the limit.
      wait.clock.pause(static_cast<int>(std::min<int64_t>(pause, left)));
      if (file.tryLockRange(start, length)) return true;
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
  // From 0 the pauses run 1, 2, 4, 7, 11, 17 and then stay at 20 ms.
  return std::clamp(lastPauseMilliseconds + lastPauseMilliseconds / 2 + 1, 1, kLongest);
}
