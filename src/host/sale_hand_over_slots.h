#pragma once
// Slots in memory shared by the door's processes on this host, where a node that waits for
// a lock leaves the work it wants the lock for, so that the lock's holder does it in its own
// hold (data/sale_hand_over.h says what the work is). With every node queueing, each holder
// came to its turn cold, and a turn's handover cost as much as the work: one hold doing
// several nodes' work is what lets more nodes sell more.
// The slot's state word moves its owner along; its bytes are the poster's and holder's to
// lay out.

#include <atomic>
#include <cstdint>
#include <span>

namespace hand_over {
// kFree -> kFilling (a poster owns it) -> kPosted -> kClaimed (a holder works on it) -> kDone
// -> kFree (the poster took the result). A poster that goes while posted frees it; while
// claimed it leaves kAbandoned for the holder to free. A holder that stops before its work
// is done leaves kOrphaned: the poster learns by the files what was made.
enum State : uint32_t { kFree = 0, kFilling, kPosted, kClaimed, kDone, kAbandoned, kOrphaned };
}  // namespace hand_over

struct HandOverSlot {
  std::atomic<uint32_t> state;
  uint32_t layout;        // the poster's layout of `bytes`; a holder takes only its own
  uint64_t directory;     // identity of the locked file: the holder's must be the same
  int64_t lockStart;      // the range the poster waits for
  uint32_t queueNumber;   // its number in that range's queue (host/lock_queue.h)
  uint32_t reserved;
  alignas(8) uint8_t bytes[1000];
};

// Every slot of this user's table; empty where shared memory cannot be had.
std::span<HandOverSlot> HandOverSlots();

// The slot this thread posts in, its own while the thread lives: a lock on the slot's byte
// of the table's file tells that its owner is alive, so the slot of a process that was
// killed goes to the next that looks, whatever state it was left in. Null when every slot
// has a live owner (then this thread waits its turn), or none has been free of a holder's
// work. A node is a process, a test's node a thread: each has its own.
HandOverSlot* OwnHandOverSlot();

// Wakes the poster of a slot whose work is done (the slot's lockStart and queueNumber, read
// before its state moved on), wherever in the lock's queue it sleeps.
void WakeHandOverPoster(int64_t lockStart, uint32_t queueNumber);
