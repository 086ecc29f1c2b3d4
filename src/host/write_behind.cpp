/*
 * Syncs a growing file from a worker thread. wrote() adds to a running total and wakes the thread,
 * run() syncs and records how far it got, and stop() ends the thread and hands back the first
 * error. The counters and the stop flag are shared under mutex_, which is released during the sync
 * so that wrote() need not wait for the disk.
 */
#include "host/write_behind.h"

#include <unistd.h>

#include <cerrno>

#include "host/thread_without_signals.h"

namespace {

// Large enough that a sync is worth its flush, small enough that the last one is short.
constexpr uint64_t kSyncStepBytes = 4u << 20;

}  // namespace

// thread_ is the last member declared, so the mutex and counters exist before run() uses them.
WriteBehind::WriteBehind(int fd) : fd_(fd), thread_(StartThreadWithoutSignals([this] { run(); })) {}

WriteBehind::~WriteBehind() { stop(); }

void WriteBehind::wrote(uint64_t bytes) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    const uint64_t before = written_;
    written_ += bytes;
    // True when the total crosses a multiple of 4 MiB: going from 3 to 5 MiB wakes the thread,
    // from 5 to 7 does not.
    wake = written_ / kSyncStepBytes != before / kSyncStepBytes;
  }
  if (wake) wake_.notify_one();
}

int WriteBehind::stop() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  return error_;
}

uint64_t WriteBehind::synced() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return synced_;
}

void WriteBehind::run() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (true) {
    wake_.wait(hold, [&] { return stopping_ || written_ - synced_ >= kSyncStepBytes; });
    if (stopping_) return;
    // Read before the sync starts: bytes reported during it may not be covered, so they stay
    // counted as unsynced.
    const uint64_t reached = written_;
    hold.unlock();
    int result = 0;
    do {
      result = fdatasync(fd_);
    } while (result != 0 && errno == EINTR);
    const int error = result == 0 ? 0 : errno;
    hold.lock();
    synced_ = reached;
    if (error != 0 && error_ == 0) error_ = error;
  }
}
