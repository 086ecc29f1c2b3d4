#pragma once
// Writes blocks on a thread of its own, one at a time and in the order handed, so that the
// work on the next block (reading it, drawing it) goes on while the last one is written.
// A write's error comes back to the caller at its next hand-over, as if the write had been
// made there.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

class BlockWriter {
 public:
  using Write = std::function<void(std::span<const uint8_t>)>;
  // Without a thread to spare, each block is written as it is handed.
  explicit BlockWriter(Write write);
  ~BlockWriter();  // waits for a write under way; one handed but not begun is dropped
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Waits for the block handed before, throwing what its write threw, then hands `bytes`,
  // which must stay as they are until the next call returns.
  void hand(std::span<const uint8_t> bytes);
  // Waits for the block handed last, throwing what its write threw: its bytes may be reused.
  void awaitWritten();

 private:
  void run();
  void awaitWritten(std::unique_lock<std::mutex>& hold);

  Write write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::span<const uint8_t> handed_;
  bool writing_ = false;  // a block handed and not yet written
  bool stopping_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};
