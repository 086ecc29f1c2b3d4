#include "host/lock_wake_words.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace {

constexpr std::size_t kRanges = 128;
constexpr std::size_t kSize = kRanges * sizeof(LockWakeWords);
static_assert(std::atomic<uint32_t>::is_always_lock_free, "a futex word must be a plain 32-bit word");
static_assert(sizeof(LockWakeWords) == 48);

// One object for each user, readable and writable by him alone: a process of another user
// could shrink it under our mapping (a bus error) or keep our waiters awake. The processes of
// two users sharing a door directory then wake only their own, and find each other's
// releases at their next try.
LockWakeWords* MapWords() {
  const std::string name = "/zgame-lock-wakes-3-" + std::to_string(geteuid());
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat status;
  bool usable = fstat(fd, &status) == 0 && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
  // Shared memory is zero-filled when it grows, and all-zero words are a valid start.
  if (usable && status.st_size != static_cast<off_t>(kSize)) {
    usable = status.st_size == 0 && ftruncate(fd, static_cast<off_t>(kSize)) == 0;
    if (!usable && fstat(fd, &status) == 0) usable = status.st_size == static_cast<off_t>(kSize);
  }
  void* words = usable ? mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  return words == MAP_FAILED ? nullptr : static_cast<LockWakeWords*>(words);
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
