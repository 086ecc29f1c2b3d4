#include "host/system_clock.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

DateTime SystemClock::now() {
  timespec stamp{};
  clock_gettime(CLOCK_REALTIME, &stamp);
  tm local{};
  localtime_r(&stamp.tv_sec, &local);
  DateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.weekday = local.tm_wday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
  result.hundredths = static_cast<int>(stamp.tv_nsec / 10000000);
  return result;
}

int64_t SystemClock::milliseconds() { return MonotonicMilliseconds(); }

int64_t MonotonicMilliseconds() {
  timespec stamp{};
  clock_gettime(CLOCK_MONOTONIC, &stamp);
  return static_cast<int64_t>(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000;
}

void SystemClock::pause(int milliseconds) {
  if (flushOutput_) flushOutput_();
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void SystemClock::pauseUnlessMoved(int milliseconds, const std::atomic<uint32_t>* word, uint32_t seen, bool soon,
                                   uint32_t wakeBits) {
  if (word == nullptr) return pause(milliseconds);
  if (flushOutput_) flushOutput_();
  if (milliseconds <= 0) return;
  // Waking from a sleep takes about as long as a lock the door takes is held: the word is
  // watched a little while first.
  constexpr int64_t kWatchMicroseconds = 400;
  if (soon) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t until = static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000 + kWatchMicroseconds;
    do {
      if (word->load(std::memory_order_acquire) != seen) return;
      sched_yield();
      clock_gettime(CLOCK_MONOTONIC, &now);
    } while (static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000 < until);
  }
  // The futex call sleeps only while the word still holds `seen`, so a move between the
  // caller's look and this call is not missed. A signal or a spurious wake only ends the
  // pause early: the lock is tried again, nothing is lost. The bitset wait takes its
  // deadline on the monotonic clock.
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(word), FUTEX_WAIT_BITSET, seen, &deadline, nullptr, wakeBits);
}
