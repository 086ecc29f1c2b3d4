#pragma once
// The signals a run cares about. Ctrl-C (SIGINT) is the sysop's Ctrl-Break, SIGHUP says the
// caller's line is gone, SIGPIPE is ignored so a vanished reader shows up as EPIPE. Each
// signal also wakes a self-pipe, so a poll() that sleeps on it returns at once.

#include <atomic>

class ProcessSignals {
 public:
  ProcessSignals();   // installs the handlers; one object per process
  ~ProcessSignals();  // puts the previous handlers back
  ProcessSignals(const ProcessSignals&) = delete;
  ProcessSignals& operator=(const ProcessSignals&) = delete;

  static const std::atomic<bool>& breakRequested();
  static const std::atomic<bool>& hangUpSignalled();
  // Readable once a signal has arrived; drain it after waking.
  int wakeDescriptor() const;
  void drainWakeups() const;
};
