#include "host/system_clock.h"

#include <time.h>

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
