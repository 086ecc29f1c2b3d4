#include "host/lock_queue.h"

#include <atomic>
#include <iterator>

namespace {

bool Reached(uint32_t serving, uint32_t number) { return static_cast<int32_t>(number - serving) <= 0; }

// Each turn word tells every fourth number's turn, and its wake names the number's bit, so
// a turn told wakes that number's waiter alone until 128 wait at once. (Waking all
// sleepers of the word cost each sale about seven needless wakes with 32 nodes waiting.)
std::atomic<uint32_t>& TurnOf(LockWakeWords& words, uint32_t number) {
  return words.turns[number % std::size(words.turns)];
}
uint32_t TurnBitOf(uint32_t number) { return 1u << (number / std::size(LockWakeWords{}.turns) % 32); }

// Serves the number after `number` (after any whose waiters left before their turn), unless
// one further on is served already. Numbers
// passed over (their waiters gone, or this one came in after the queue stopped) are told
// too: theirs is reached. The number after the served one is woken as well, though its
// turn has not come: a sleeper takes longer to wake than a sale holds the lock, so it
// waits for its turn watching, and is ready for the room when it is let go.
bool TakeGone(LockWakeWords& words, uint32_t number) {
  const uint32_t bit = TurnBitOf(number);
  return (words.gone[number % std::size(words.gone)].fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
}

void ServeAfter(LockWakeWords& words, uint32_t number) {
  uint32_t next = number + 1;
  while (TakeGone(words, next)) ++next;
  uint32_t serving = words.serving.load(std::memory_order_acquire);
  while (!Reached(serving, next)) {
    if (words.serving.compare_exchange_weak(serving, next, std::memory_order_acq_rel)) {
      if (serving == number) {  // passed on in order, over waiters gone before their turn
        WakeWaiters(TurnOf(words, next), INT32_MAX, TurnBitOf(next));
        WakeWaiters(TurnOf(words, next + 1), INT32_MAX, TurnBitOf(next + 1));
      } else {
        for (std::atomic<uint32_t>& turn : words.turns) WakeWaiters(turn, INT32_MAX);
      }
      return;
    }
  }
}

}  // namespace

LockQueuePlace::LockQueuePlace(LockWakeWords* words, Clock& clock) : words_(words), clock_(clock) {
  if (words_ == nullptr) return;
  number_ = words_->nextNumber.fetch_add(1, std::memory_order_acq_rel);
  lastServing_ = words_->serving.load(std::memory_order_acquire);
  servedSince_ = clock_.milliseconds();
}

bool LockQueuePlace::turnCame() {
  if (words_ == nullptr || !waiting_) return true;
  const uint32_t serving = words_->serving.load(std::memory_order_acquire);
  if (serving != lastServing_) {
    lastServing_ = serving;
    servedSince_ = clock_.milliseconds();
  }
  return Reached(serving, number_) || clock_.milliseconds() - servedSince_ >= kServedTooLong;
}

void LockQueuePlace::awaitTurn(int milliseconds, const std::function<bool()>& stop) {
  std::atomic<uint32_t>& turn = TurnOf(*words_, number_);
  const uint32_t seen = turn.load(std::memory_order_acquire);
  if (turnCame() || (stop && stop())) return;  // told between the look and the sleep
  // Next after the one served: the turn comes within a hold or two.
  const bool soon = static_cast<int32_t>(number_ - words_->serving.load(std::memory_order_acquire)) <= 1;
  clock_.pauseUnlessMoved(milliseconds, &turn, seen, soon, TurnBitOf(number_));
}

void LockQueuePlace::serveNext() {
  if (words_ == nullptr || served_) return;
  served_ = true;
  ServeAfter(*words_, number_);
}

void LockQueuePlace::leave() {
  if (words_ == nullptr || !waiting_) return;
  waiting_ = false;
  if (Reached(words_->serving.load(std::memory_order_acquire), number_)) return serveNext();
  // Before its turn: whoever serves the number before this one passes this one over. Had
  // the turn come meanwhile, it is passed on here, and the mark taken back.
  const uint32_t bit = TurnBitOf(number_);
  words_->gone[number_ % std::size(words_->gone)].fetch_or(bit, std::memory_order_acq_rel);
  if (Reached(words_->serving.load(std::memory_order_acquire), number_)) {
    TakeGone(*words_, number_);
    serveNext();
  }
}

void WakeQueueNumber(LockWakeWords& words, uint32_t number) {
  // Moving the turn word also ends the watch of the waiters after the next, who look again.
  WakeWaiters(TurnOf(words, number), INT32_MAX, TurnBitOf(number));
}
