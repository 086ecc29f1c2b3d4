#pragma once
// Words in memory shared by the door's processes on this host, a few for each locked range,
// that a process letting a lock go moves on, waking the processes that wait on it.
// A lock waiter still tries the lock without blocking (network file systems mishandle a
// blocked lock request that is interrupted); the word only ends its sleep between two tries
// early. A release on another host moves no word here: those waiters find the lock at their
// next try, as without the words.

#include <atomic>
#include <cstdint>

#include "machine/platform.h"

struct LockWakeWords {
  std::atomic<uint32_t> released;  // moved on when the range is let go: its first in line tries it
  std::atomic<uint32_t> roomFreed; // moved on when its waiting room is let go: the others try that
  // The queue for the waiting room (host/lock_queue.h): each waiter draws a number, the one
  // whose number is served tries the room, and its turn is told on one of `turns`.
  std::atomic<uint32_t> nextNumber;
  std::atomic<uint32_t> serving;
  std::atomic<uint32_t> turns[4];
  // A waiter that leaves before its turn (its work done by the holder) sets its number's
  // bit, laid out as its turn's wake bit, so its turn is passed on rather than waited out.
  std::atomic<uint32_t> gone[4];
};

// The words of the range that begins at `start`; null where the shared memory cannot be had
// (then waiters sleep their whole pause). Ranges of other files (another door directory's
// game lock) may share them: a wake meant for another only costs a try, a number served
// for another a short wait.
LockWakeWords* WakeWordsAt(int64_t start);

// Moves the word on and wakes processes of this host waiting on it: at most `count`, since
// a freed waiting room is for one, and waking all its waiters to race for it costs each of
// them a try (those not woken find it at their next try, or at the next wake). Only those
// whose wake bits share one of `bits` are woken (Clock::kAnyWake: all). Returns how many
// were.
int WakeWaiters(std::atomic<uint32_t>& word, int count, uint32_t bits = Clock::kAnyWake);
