/*
 * Turns SIGINT and SIGHUP into flags plus a byte in a pipe, so a loop sleeping in poll() on the
 * read end wakes up, and ignores SIGPIPE so that a broken pipe shows as a write error. The state
 * is process-wide, so only one instance may live at a time.
 */
#include "platform/process_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::atomic<bool> gBreak{false};
std::atomic<bool> gHangUp{false};
int gWakeRead = -1;
int gWakeWrite = -1;

struct sigaction gOldInterrupt;
struct sigaction gOldHangUp;
struct sigaction gOldPipe;

void Wake() {
  // The handler may interrupt code that is about to read errno, which write() can change.
  const int saved = errno;
  const char byte = 1;
  if (gWakeWrite >= 0) {
    const ssize_t ignored = write(gWakeWrite, &byte, 1);  // a full pipe wakes anyway
    (void)ignored;
  }
  errno = saved;
}

void OnInterrupt(int) {
  gBreak.store(true);
  Wake();
}

void OnHangUp(int) {
  gHangUp.store(true);
  Wake();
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
  // Without a pipe both ends stay -1 and the flags alone carry the signals.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
  }
  Install(SIGINT, OnInterrupt, &gOldInterrupt);
  Install(SIGHUP, OnHangUp, &gOldHangUp);
  Install(SIGPIPE, SIG_IGN, &gOldPipe);
}

ProcessSignals::~ProcessSignals() {
  // The old handlers return before the pipe closes, so no handler writes to a closed descriptor.
  sigaction(SIGINT, &gOldInterrupt, nullptr);
  sigaction(SIGHUP, &gOldHangUp, nullptr);
  sigaction(SIGPIPE, &gOldPipe, nullptr);
  if (gWakeRead >= 0) close(gWakeRead);
  if (gWakeWrite >= 0) close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

const std::atomic<bool>& ProcessSignals::breakRequested() { return gBreak; }
const std::atomic<bool>& ProcessSignals::hangUpSignalled() { return gHangUp; }

int ProcessSignals::wakeDescriptor() const { return gWakeRead; }

void ProcessSignals::drainWakeups() const {
  char buffer[64];
  // The pipe is non-blocking, so an empty one ends the loop instead of hanging it.
  while (gWakeRead >= 0 && read(gWakeRead, buffer, sizeof buffer) > 0) {
  }
}
