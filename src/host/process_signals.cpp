#include "host/process_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::atomic<bool> gBreak{false};
std::atomic<bool> gHangUp{false};
std::atomic<int> gSectionDepth{0};
std::atomic<bool> gRemoteLine{false};
// What came during a critical section, to act on at its end.
std::atomic<bool> gBreakPending{false};
std::atomic<bool> gHangUpPending{false};
std::atomic<int> gEndPending{0};  // SIGTERM or SIGQUIT; 0: none
int gWakeRead = -1;
int gWakeWrite = -1;

struct sigaction gOldInterrupt;
struct sigaction gOldHangUp;
struct sigaction gOldPipe;
struct sigaction gOldTerminate;
struct sigaction gOldQuit;

void Wake() {
  const int saved = errno;
  const char byte = 1;
  if (gWakeWrite >= 0) {
    const ssize_t ignored = write(gWakeWrite, &byte, 1);  // a full pipe wakes anyway
    (void)ignored;
  }
  errno = saved;
}

// A remote caller's run ends as a lost carrier; any other ends with the signal itself.
void EndForSignal(int signal) {
  if (gRemoteLine.load()) {
    gHangUp.store(true);
    Wake();
    return;
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

// Marks what a signal asks for as pending while a section is open, else sets it. A section
// that ended on another thread between the two looks is caught by the second look.
void SetOrDefer(std::atomic<bool>& flag, std::atomic<bool>& pending) {
  if (gSectionDepth.load() > 0) {
    pending.store(true);
    if (gSectionDepth.load() > 0 || !pending.exchange(false)) return;
  }
  flag.store(true);
}

void OnInterrupt(int) {
  SetOrDefer(gBreak, gBreakPending);
  Wake();
}

void OnHangUp(int) {
  SetOrDefer(gHangUp, gHangUpPending);
  Wake();
}

void OnEnd(int signal) {
  if (gSectionDepth.load() > 0) {
    gEndPending.store(signal);
    if (gSectionDepth.load() > 0 || gEndPending.exchange(0) == 0) return;
  }
  EndForSignal(signal);
}

void Install(int signal, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, old);
}

}  // namespace

ProcessSignals::ProcessSignals() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
  }
  Install(SIGINT, OnInterrupt, &gOldInterrupt);
  Install(SIGHUP, OnHangUp, &gOldHangUp);
  Install(SIGPIPE, OnHangUp, &gOldPipe);
  Install(SIGTERM, OnEnd, &gOldTerminate);
  Install(SIGQUIT, OnEnd, &gOldQuit);
}

ProcessSignals::~ProcessSignals() {
  sigaction(SIGINT, &gOldInterrupt, nullptr);
  sigaction(SIGHUP, &gOldHangUp, nullptr);
  sigaction(SIGPIPE, &gOldPipe, nullptr);
  sigaction(SIGTERM, &gOldTerminate, nullptr);
  sigaction(SIGQUIT, &gOldQuit, nullptr);
  if (gWakeRead >= 0) close(gWakeRead);
  if (gWakeWrite >= 0) close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

const std::atomic<bool>& ProcessSignals::breakRequested() { return gBreak; }
const std::atomic<bool>& ProcessSignals::hangUpSignalled() { return gHangUp; }

int ProcessSignals::wakeDescriptor() const { return gWakeRead; }

void ProcessSignals::drainWakeups() const {
  char buffer[64];
  while (gWakeRead >= 0 && read(gWakeRead, buffer, sizeof buffer) > 0) {
  }
}

void ProcessSignals::enterCriticalSection() { gSectionDepth.fetch_add(1); }

// The depth drops first: a signal from then on acts at once, and one that came before has
// left its pending mark, which is acted on here.
void ProcessSignals::leaveCriticalSection() {
  if (gSectionDepth.fetch_sub(1) != 1) return;
  if (gBreakPending.exchange(false)) gBreak.store(true);
  if (gHangUpPending.exchange(false)) gHangUp.store(true);
  if (const int signal = gEndPending.exchange(0); signal != 0) EndForSignal(signal);
}

bool ProcessSignals::inCriticalSection() { return gSectionDepth.load() > 0; }

void ProcessSignals::setRemoteLine(bool remote) { gRemoteLine.store(remote); }
