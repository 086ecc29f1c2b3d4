#include "host/sale_hand_over_slots.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "host/lock_queue.h"
#include "host/lock_wake_words.h"
#include "host/user_shared_memory.h"

namespace {

constexpr std::size_t kSlots = 64;
constexpr std::size_t kSize = kSlots * sizeof(HandOverSlot);
static_assert(std::atomic<uint32_t>::is_always_lock_free, "a futex word must be a plain 32-bit word");

std::string TableName() { return "/zgame-hand-overs-2-" + std::to_string(geteuid()); }

// One table for each user, as the lock's wake words: only his processes may read or move
// what another node's holder writes to his files. All slots free when new.
HandOverSlot* MapSlots() { return static_cast<HandOverSlot*>(MapUserSharedMemory(TableName(), kSize)); }

}  // namespace

std::span<HandOverSlot> HandOverSlots() {
  static HandOverSlot* const slots = MapSlots();
  if (slots == nullptr) return {};
  return {slots, kSlots};
}

namespace {

// A write lock on one byte of the table, or (`type` F_UNLCK) letting it go.
bool SetByteLock(int fd, std::size_t byte, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(byte);
  range.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// The thread's own open of the table (an open file description of its own, so that the
// threads of one process keep each other's slots), holding its slot's byte until it ends.
struct SlotOwnership {
  int fd = -1;
  HandOverSlot* slot = nullptr;
  bool looked = false;
  ~SlotOwnership() {
    if (fd >= 0) close(fd);
  }
};
thread_local SlotOwnership ownership;

}  // namespace

HandOverSlot* OwnHandOverSlot() {
  SlotOwnership& own = ownership;
  if (own.looked) return own.slot;
  own.looked = true;
  const std::span<HandOverSlot> slots = HandOverSlots();
  if (slots.empty()) return nullptr;
  own.fd = shm_open(TableName().c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (own.fd < 0) return nullptr;
  for (std::size_t n = 0; n < slots.size(); ++n) {
    if (!SetByteLock(own.fd, n, F_WRLCK)) continue;  // a live owner's
    // Left by an owner that ended: made free, unless a holder is at work on it now.
    uint32_t state = slots[n].state.load(std::memory_order_acquire);
    while (state != hand_over::kClaimed &&
           !slots[n].state.compare_exchange_weak(state, hand_over::kFree, std::memory_order_acq_rel)) {
    }
    if (state == hand_over::kClaimed) {
      SetByteLock(own.fd, n, F_UNLCK);
      continue;
    }
    own.slot = &slots[n];
    return own.slot;
  }
  return nullptr;
}

void WakeHandOverPoster(int64_t lockStart, uint32_t queueNumber) {
  LockWakeWords* const words = WakeWordsAt(lockStart);
  if (words == nullptr) return;
  WakeQueueNumber(*words, queueNumber);
  // First in line it sleeps on the lock's release, and wakes at it; next in line on the
  // room's.
  WakeWaiters(words->roomFreed, INT32_MAX);
}
