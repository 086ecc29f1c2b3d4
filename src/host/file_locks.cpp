#include "machine/file_locks.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdint>

#include "host/file_system.h"
#include "host/lock_wake_words.h"
#include "machine/platform.h"

namespace {

// The first in line tries the lock this often at the most, so a lock let go is taken up by
// the longest waiter before a newcomer's first try finds it free.
constexpr int kFirstInLinePause = 4;

// A number served this long without its waiter taking the room is a waiter's who has gone
// (killed, given up, or waiting on another door directory's range of the same words): the
// numbers after it stop queueing and try the room as they come.
constexpr int kServedTooLong = 10;

bool Reached(uint32_t serving, uint32_t number) { return static_cast<int32_t>(number - serving) <= 0; }

std::atomic<uint32_t>& TurnOf(LockWakeWords& words, uint32_t number) {
  return words.turns[number % std::size(words.turns)];
}

// Serves the number after `number`, unless one further on is served already. Numbers
// passed over (their waiters gone, or this one came in after the queue stopped) are told
// too: theirs is reached.
void ServeAfter(LockWakeWords& words, uint32_t number) {
  const uint32_t next = number + 1;
  uint32_t serving = words.serving.load(std::memory_order_acquire);
  while (!Reached(serving, next)) {
    if (words.serving.compare_exchange_weak(serving, next, std::memory_order_acq_rel)) {
      if (next - serving == 1) {
        WakeWaiters(TurnOf(words, next), INT32_MAX);
      } else {
        for (std::atomic<uint32_t>& turn : words.turns) WakeWaiters(turn, INT32_MAX);
      }
      return;
    }
  }
}

// Fair without blocking: a waiter first takes the range's waiting room, and only the one
// that holds it tries the lock itself, soon and often. Without the room a newcomer's
// first try would win against waiters that sleep between tries, and a draw run could wait
// behind busy sales until none are left. This host's waiters take the room in the order
// they came (LockWakeWords' numbers); between tries each sleeps on a wake word
// (host/lock_wake_words.h), which a release on this host moves on at once.
class DescriptionLocks : public FileLocks {
 public:
  bool lock(DosFile& file, int64_t start, int64_t length, const LockWait& wait) override {
    LockWakeWords* const words = WakeWordsAt(start);
    // Looked at before each try, so a release between the try and the sleep is not missed.
    uint32_t seenRelease = words != nullptr ? words->released.load(std::memory_order_acquire) : 0;
    uint32_t seenRoom = words != nullptr ? words->roomFreed.load(std::memory_order_acquire) : 0;
    if (file.tryLockRange(start, length)) return true;
    const int64_t room = start + kLockWaitingRoom;
    Place place(words, wait.clock);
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
      const int sleep = static_cast<int>(std::min<int64_t>(pause, left));
      if (words == nullptr) {
        wait.clock.pause(sleep);
      } else if (firstInLine) {
        // The holder mostly lets go within a fraction of a millisecond.
        wait.clock.pauseUnlessMoved(sleep, &words->released, seenRelease, true);
      } else if (place.turnCame()) {
        // Next in line: the room is let go as soon as the lock is had.
        wait.clock.pauseUnlessMoved(sleep, &words->roomFreed, seenRoom, true);
      } else {
        place.awaitTurn(sleep);
      }
      if (words != nullptr) {
        seenRelease = words->released.load(std::memory_order_acquire);
        seenRoom = words->roomFreed.load(std::memory_order_acquire);
      }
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
    }
  }

  void release(DosFile& file, int64_t start, int64_t length) override {
    file.unlockRange(start, length);
    // Every range's first in line sharing the word is woken, as one of them is this range's.
    if (LockWakeWords* const words = WakeWordsAt(start)) WakeWaiters(words->released, INT32_MAX);
  }

 private:
  // A waiter's number in the queue for the waiting room, from its first failed try to its
  // going. It serves the next number once it holds the room, so that waiter is awake when
  // the room is let go; one that goes before (given up, the run ended) does so when its own
  // number was reached, so the queue does not wait for it.
  class Place {
   public:
    Place(LockWakeWords* words, Clock& clock) : words_(words), clock_(clock) {
      if (words_ == nullptr) return;
      number_ = words_->nextNumber.fetch_add(1, std::memory_order_acq_rel);
      lastServing_ = words_->serving.load(std::memory_order_acquire);
      servedSince_ = clock_.milliseconds();
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() { leave(); }

    // The waiter's number is served (or passed), or the queue stopped moving.
    bool turnCame() {
      if (words_ == nullptr || !waiting_) return true;
      const uint32_t serving = words_->serving.load(std::memory_order_acquire);
      if (serving != lastServing_) {
        lastServing_ = serving;
        servedSince_ = clock_.milliseconds();
      }
      return Reached(serving, number_) || clock_.milliseconds() - servedSince_ >= kServedTooLong;
    }
    // Sleeps until the turn is told, or `milliseconds` passed.
    void awaitTurn(int milliseconds) {
      std::atomic<uint32_t>& turn = TurnOf(*words_, number_);
      const uint32_t seen = turn.load(std::memory_order_acquire);
      if (turnCame()) return;  // told between the look and the sleep
      clock_.pauseUnlessMoved(milliseconds, &turn, seen, false);
    }
    void serveNext() {
      if (words_ == nullptr || served_) return;
      served_ = true;
      ServeAfter(*words_, number_);
    }
    void leave() {
      if (words_ == nullptr || !waiting_) return;
      waiting_ = false;
      if (Reached(words_->serving.load(std::memory_order_acquire), number_)) serveNext();
    }

   private:
    LockWakeWords* words_;
    Clock& clock_;
    uint32_t number_ = 0;
    uint32_t lastServing_ = 0;
    int64_t servedSince_ = 0;
    bool waiting_ = true;
    bool served_ = false;  // the next number served
  };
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
