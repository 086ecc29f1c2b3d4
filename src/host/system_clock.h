#pragma once
// The machine's clock: local date and time of day, a monotonic millisecond count for
// deadlines, and pauses that first let the caller and the sysop see what was written.

#include <functional>

#include "machine/platform.h"

// The count SystemClock::milliseconds() gives, for platform parts that keep deadlines.
int64_t MonotonicMilliseconds();

class SystemClock : public Clock {
 public:
  explicit SystemClock(std::function<void()> flushOutput = {}) : flushOutput_(std::move(flushOutput)) {}

  DateTime now() override;
  int64_t milliseconds() override;
  void pause(int milliseconds) override;
  void pauseUnlessMoved(int milliseconds, const std::atomic<uint32_t>* word, uint32_t seen, bool soon,
                        uint32_t wakeBits) override;

 private:
  std::function<void()> flushOutput_;
};
