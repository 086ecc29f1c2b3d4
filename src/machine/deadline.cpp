/*
 * Turns the time of day into a deadline: at 45.50 seconds past, 14500 ms ahead.
 */
#include "machine/platform.h"

Deadline NextMinuteDeadline(Clock& clock) {
  const DateTime now = clock.now();
  const int64_t intoMinute = now.second * 1000 + now.hundredths * 10;
  return Deadline{clock.milliseconds() + (60000 - intoMinute)};
}
