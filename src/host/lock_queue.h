#pragma once
// This host's lock waiters queue for a range's waiting room in the order they came: each
// draws a number from the range's shared words (host/lock_wake_words.h), and only the one
// whose number is served tries the room. Waiters on other hosts are not in the queue; the
// room itself, a lock of the file, keeps order between hosts as before.

#include <cstdint>
#include <functional>

#include "host/lock_wake_words.h"
#include "machine/platform.h"

// A number served this long without its waiter taking the room is a waiter's who has gone
// without leaving (killed, or waiting on another door directory's range of the same
// words): the numbers after it stop queueing and try the room as they come.
inline constexpr int kServedTooLong = 10;

// A waiter's number in the queue, from its first failed try to its going. It serves the
// next number once it holds the room, so that waiter is awake when the room is let go, and
// wakes the one after, who then watches for its turn. One that goes early (given up, the
// run ended, its sale made by the holder) serves the next when its own number was reached,
// and before that marks its number gone, so whoever serves the one before passes it over.
// Without words (no shared memory) every turn has come.
class LockQueuePlace {
 public:
  LockQueuePlace(LockWakeWords* words, Clock& clock);
  LockQueuePlace(const LockQueuePlace&) = delete;
  LockQueuePlace& operator=(const LockQueuePlace&) = delete;
  ~LockQueuePlace() { leave(); }

  // The waiter's number is served (or passed), or the queue stopped moving.
  bool turnCame();
  // Sleeps on the clock until the turn is told, or `milliseconds` passed, or is woken for
  // `stop` (looked at once the turn word is).
  void awaitTurn(int milliseconds, const std::function<bool()>& stop = nullptr);
  void serveNext();  // once the room is held
  uint32_t number() const { return number_; }
  void leave();

 private:
  LockWakeWords* words_;
  Clock& clock_;
  uint32_t number_ = 0;
  uint32_t lastServing_ = 0;
  int64_t servedSince_ = 0;
  bool waiting_ = true;
  bool served_ = false;
};

// Wakes the waiter holding `number`, whose turn has not come, so it looks again at what it
// waits for (its work done by the holder: host/sale_hand_over_slots.h).
void WakeQueueNumber(LockWakeWords& words, uint32_t number);
