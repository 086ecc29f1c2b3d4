/*
 * One slot, handed_ with its flag writing_, passes blocks from the caller to the thread under
 * mutex_. hand() waits until the slot is free, fills it and wakes run(), which writes with the
 * mutex let go and then frees the slot. Both sides wait on changed_, each with its own condition.
 */
#include "host/block_writer.h"

#include <system_error>
#include <utility>

#include "host/thread_without_signals.h"

BlockWriter::BlockWriter(Write write) : write_(std::move(write)) {
  try {
    thread_ = StartThreadWithoutSignals([this] { run(); });
  } catch (const std::system_error&) {
    // No thread: hand() writes.
  }
}

BlockWriter::~BlockWriter() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BlockWriter::hand(std::span<const uint8_t> bytes) {
  if (!thread_.joinable()) return write_(bytes);
  {
    std::unique_lock<std::mutex> hold(mutex_);
    awaitWritten(hold);
    handed_ = bytes;
    writing_ = true;
  }
  changed_.notify_all();
}

void BlockWriter::awaitWritten() {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> hold(mutex_);
  awaitWritten(hold);
}

void BlockWriter::awaitWritten(std::unique_lock<std::mutex>& hold) {
  changed_.wait(hold, [&] { return !writing_; });
  // error_ is kept, so after a failed write each later hand() or awaitWritten() throws it again
  // and no further block is taken.
  if (error_) std::rethrow_exception(error_);
}

void BlockWriter::run() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (true) {
    changed_.wait(hold, [&] { return writing_ || stopping_; });
    if (stopping_) return;
    const std::span<const uint8_t> bytes = handed_;
    hold.unlock();
    std::exception_ptr error;
    try {
      write_(bytes);
    } catch (...) {
      error = std::current_exception();
    }
    hold.lock();
    if (error && !error_) error_ = error;
    writing_ = false;
    changed_.notify_all();
  }
}
