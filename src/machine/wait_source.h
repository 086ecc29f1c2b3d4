#pragma once
// Something the idle wait sleeps on: a descriptor whose input ends the sleep, and input the
// source already holds in memory, which no poll() would report.

class WaitSource {
 public:
  virtual ~WaitSource() = default;
  virtual int pollDescriptor() const = 0;  // -1: nothing to watch now
  virtual bool inputBuffered() = 0;
  // The longest the wait may sleep before the source must be asked again (-1: no limit),
  // for a line state that no descriptor reports, such as a tty's DCD.
  virtual int longestSleepMs() const { return -1; }
};
