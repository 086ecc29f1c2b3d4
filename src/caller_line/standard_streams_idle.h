#pragma once
// The key wait's sleep: poll() on the line, the keyboard and the signal self-pipe until one
// of them has something or the deadline comes. Output is flushed first, so the caller sees
// everything before the door sleeps.

#include <functional>
#include <vector>

#include "machine/platform.h"
#include "machine/wait_source.h"

class StandardStreamsIdle : public IdleWait {
 public:
  // `wakeDescriptor` is readable after a signal (-1: none); `drainWakeups` empties it.
  StandardStreamsIdle(Clock& clock, int wakeDescriptor, std::function<void()> drainWakeups,
                      std::function<void()> flushOutput);

  void watch(WaitSource* source) { sources_.push_back(source); }
  void idle(Deadline deadline) override;
  void flushOutput() override {
    if (flushOutput_) flushOutput_();
  }

 private:
  Clock& clock_;
  int wakeDescriptor_;
  std::function<void()> drainWakeups_;
  std::function<void()> flushOutput_;
  std::vector<WaitSource*> sources_;
};
