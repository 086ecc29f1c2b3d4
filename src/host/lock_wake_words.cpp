#include "host/lock_wake_words.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "host/user_shared_memory.h"

namespace {

constexpr std::size_t kRanges = 128;
constexpr std::size_t kSize = kRanges * sizeof(LockWakeWords);
static_assert(std::atomic<uint32_t>::is_always_lock_free, "a futex word must be a plain 32-bit word");
static_assert(sizeof(LockWakeWords) == 48);

// One object for each user: the processes of two users sharing a door directory wake only
// their own, and find each other's releases at their next try. All-zero words are a valid
// start.
LockWakeWords* MapWords() {
  return static_cast<LockWakeWords*>(MapUserSharedMemory("/zgame-lock-wakes-3-" + std::to_string(geteuid()), kSize));
}

}  // namespace

LockWakeWords* WakeWordsAt(int64_t start) {
  static LockWakeWords* const words = MapWords();
  if (words == nullptr) return nullptr;
  const uint64_t key = static_cast<uint64_t>(start) * 0x9e3779b97f4a7c15u;
  return &words[(key >> 32) % kRanges];
}

int WakeWaiters(std::atomic<uint32_t>& word, int count, uint32_t bits) {
  word.fetch_add(1, std::memory_order_release);
  const long woken = syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_BITSET, count, nullptr, nullptr, bits);
  return woken > 0 ? static_cast<int>(woken) : 0;
}
