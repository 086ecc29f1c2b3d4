#pragma once
// The signals a run cares about. Ctrl-C (SIGINT) is the sysop's Ctrl-Break, SIGHUP and
// SIGPIPE say the caller's line is gone (a vanished reader still shows up as EPIPE), SIGTERM
// and SIGQUIT ask the run to end. Each signal also wakes a self-pipe, so a poll() that
// sleeps on it returns at once.
//
// Inside a critical section (the shared files being changed) no signal takes effect: what
// it asks for waits until the outermost section ends, so a change is never left half made.
// Then SIGINT is a Ctrl-Break and SIGHUP/SIGPIPE a lost carrier, at the next key wait or
// output; SIGTERM and SIGQUIT are a lost carrier too where a remote caller's line ends the
// run that way, and elsewhere end the process with the signal, as if it were not caught.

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

  // Sections nest; only the outermost end lets the signals that came meanwhile act.
  static void enterCriticalSection();
  static void leaveCriticalSection();
  static bool inCriticalSection();
  // True once the run has a remote caller whose lost carrier ends it at the next key wait.
  static void setRemoteLine(bool remote);
};

// A critical section from construction to destruction.
class CriticalSection {
 public:
  CriticalSection() { ProcessSignals::enterCriticalSection(); }
  ~CriticalSection() { ProcessSignals::leaveCriticalSection(); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
};
