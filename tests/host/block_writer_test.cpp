#include "host/block_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every block handed is written whole, once, in the order handed, and the caller may reuse
// a block's bytes once the next hand-over (or the wait) returns.
TEST(BlockWriter, WritesEachBlockInOrder) {
  Bytes written;
  {
    BlockWriter writer([&](std::span<const uint8_t> bytes) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // slower than the caller
      written.insert(written.end(), bytes.begin(), bytes.end());
    });
    Bytes blocks[2] = {Bytes(3), Bytes(3)};
    for (uint8_t n = 0; n < 20; ++n) {
      Bytes& block = blocks[n % 2];  // reused two hand-overs later, as the purge does
      block.assign(3, n);
      writer.hand(block);
    }
    writer.awaitWritten();
  }
  Bytes expected;
  for (uint8_t n = 0; n < 20; ++n) expected.insert(expected.end(), 3, n);
  EXPECT_EQ(written, expected);
}

// A write that throws stops the writing: the error comes back at the next hand-over, and at
// every wait after it, and no later block is written.
TEST(BlockWriter, AFailedWriteComesBackAtTheNextHandOver) {
  std::vector<uint8_t> written;
  BlockWriter writer([&](std::span<const uint8_t> bytes) {
    if (bytes[0] == 2) throw std::runtime_error("disk full");
    written.push_back(bytes[0]);
  });
  const Bytes blocks[4] = {{1}, {2}, {3}, {4}};
  writer.hand(blocks[0]);
  writer.hand(blocks[1]);
  EXPECT_THROW(writer.hand(blocks[2]), std::runtime_error);
  EXPECT_THROW(writer.awaitWritten(), std::runtime_error);
  EXPECT_THROW(writer.hand(blocks[3]), std::runtime_error);
  EXPECT_EQ(written, (std::vector<uint8_t>{1}));
}

// Ended while a block is being written (the run's own work failed meanwhile), the writer
// waits for that write before the block's bytes may go.
TEST(BlockWriter, EndingWaitsForTheWriteUnderWay) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  {
    BlockWriter writer([&](std::span<const uint8_t>) {
      started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
    });
    const Bytes block{1};
    writer.hand(block);
    while (!started) std::this_thread::yield();
  }
  EXPECT_TRUE(finished);
}

}  // namespace
