#include "host/block_writer.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

BlockWriter::BlockWriter(Write write) : write_(std::move(write)) {
  // The thread takes no signal: the door's handlers are meant for the main thread.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread: hand() writes.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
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
