/*
 * Sleeps in a single poll() over the wake descriptor and the watched sources, for the shortest of
 * the deadline and the sources' own limits.
 */
#include "caller_line/standard_streams_idle.h"

#include <poll.h>

#include <algorithm>
#include <limits>

StandardStreamsIdle::StandardStreamsIdle(Clock& clock, int wakeDescriptor, std::function<void()> drainWakeups,
                                         std::function<void()> flushOutput)
    : clock_(clock),
      wakeDescriptor_(wakeDescriptor),
      drainWakeups_(std::move(drainWakeups)),
      flushOutput_(std::move(flushOutput)) {}

void StandardStreamsIdle::idle(Deadline deadline) {
  if (flushOutput_) flushOutput_();
  int64_t sleepMs = deadline.milliseconds - clock_.milliseconds();
  std::vector<pollfd> watched;
  if (wakeDescriptor_ >= 0) watched.push_back(pollfd{wakeDescriptor_, POLLIN, 0});
  for (WaitSource* source : sources_) {
    // Bytes already taken off a descriptor no longer make it readable, so poll() could sleep past
    // a waiting key.
    if (source->inputBuffered()) return;
    if (source->pollDescriptor() >= 0) watched.push_back(pollfd{source->pollDescriptor(), POLLIN, 0});
    if (source->longestSleepMs() >= 0) sleepMs = std::min<int64_t>(sleepMs, source->longestSleepMs());
  }
  // A negative timeout would make poll() wait without end, so a passed deadline returns here.
  if (sleepMs <= 0) return;
  const int timeout = static_cast<int>(std::min<int64_t>(sleepMs, std::numeric_limits<int>::max()));
  // Whatever wakes the poll (input, a hang-up, a signal, the time), the key wait looks next.
  poll(watched.data(), watched.size(), timeout);
  // front() is the wake descriptor because it was pushed before the sources.
  if (wakeDescriptor_ >= 0 && (watched.front().revents & POLLIN) != 0 && drainWakeups_) drainWakeups_();
}
