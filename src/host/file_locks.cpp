#include "machine/file_locks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "host/file_system.h"
#include "host/lock_queue.h"
#include "host/lock_wake_words.h"
#include "machine/platform.h"

namespace {

// The first in line tries the lock this often at the most, so a lock let go is taken up by
// the longest waiter before a newcomer's first try finds it free.
constexpr int kFirstInLinePause = 4;

// Fair without blocking: a waiter first takes the range's waiting room, and only the one
// that holds it tries the lock itself, soon and often. Without the room a newcomer's
// first try would win against waiters that sleep between tries, and a draw run could wait
// behind busy sales until none are left. This host's waiters take the room in the order
// they came (host/lock_queue.h); between tries each sleeps on a wake word
// (host/lock_wake_words.h), which a release on this host moves on at once.
class DescriptionLocks : public FileLocks {
 public:
  bool lock(DosFile& file, int64_t start, int64_t length, const LockWait& wait) override {
    if (file.tryLockRange(start, length)) return true;
    LockWakeWords* const words = WakeWordsAt(start);
    const int64_t room = start + kLockWaitingRoom;
    LockQueuePlace place(words, wait.clock);
    if (words != nullptr && wait.queued) wait.queued(place.number());
    const int64_t began = wait.clock.milliseconds();
    bool told = false;
    bool firstInLine = false;
    int pause = 0;
    while (true) {
      // Looked at before the tries, so a release between a try and the sleep is not missed.
      const uint32_t seenRelease = words != nullptr ? words->released.load(std::memory_order_acquire) : 0;
      const uint32_t seenRoom = words != nullptr ? words->roomFreed.load(std::memory_order_acquire) : 0;
      // After the words: a holder that finishes this waiter's work moves them after.
      if (wait.handedOver && wait.handedOver()) {
        if (firstInLine) {
          file.unlockRange(room, length);
          if (words != nullptr) WakeWaiters(words->roomFreed, 1);
        }
        return false;
      }
      // Tried before any sleep: a waiter whose turn has come finds the room free as often as
      // not, and sleeping first cost it a whole pause, which the lock's release (a word it
      // was not watching) did not end.
      if (!firstInLine && place.turnCame()) {
        firstInLine = file.tryLockRange(room, length);
        if (firstInLine) place.serveNext();  // the next waiter gets ready for the room
      }
      if (firstInLine && file.tryLockRange(start, length)) {
        file.unlockRange(room, length);
        if (words != nullptr) WakeWaiters(words->roomFreed, 1);
        place.leave();
        return true;
      }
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
      const int sleep = static_cast<int>(std::min<int64_t>(pause, left));
      if (words == nullptr) {
        wait.clock.pause(sleep);
      } else if (firstInLine) {
        // The holder mostly lets go within a fraction of a millisecond.
        wait.clock.pauseUnlessMoved(sleep, &words->released, seenRelease, true, Clock::kAnyWake);
      } else if (place.turnCame()) {
        // Next in line: the room is let go as soon as the lock is had.
        wait.clock.pauseUnlessMoved(sleep, &words->roomFreed, seenRoom, true, Clock::kAnyWake);
      } else {
        place.awaitTurn(sleep, wait.handedOver);
      }
    }
  }

  void release(DosFile& file, int64_t start, int64_t length) override {
    file.unlockRange(start, length);
    // Every range's first in line sharing the word is woken, as one of them is this range's.
    if (LockWakeWords* const words = WakeWordsAt(start)) WakeWaiters(words->released, INT32_MAX);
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

void FileLocks::release(DosFile& file, int64_t start, int64_t length) { file.unlockRange(start, length); }

void FileLocks::releaseUnwaited(DosFile& file, int64_t start, int64_t length) { file.unlockRange(start, length); }
