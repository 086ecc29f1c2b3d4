#include "host/write_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kMegabyte = 1u << 20;

// Waits (up to ten seconds, for a loaded machine) until the thread has synced `bytes`.
bool SyncedWithin(WriteBehind& behind, uint64_t bytes) {
  for (int i = 0; i < 10000 && behind.synced() < bytes; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return behind.synced() >= bytes;
}

TEST(WriteBehind, SyncsAsTheFileGrows) {
  const std::string path = ::testing::TempDir() + "write_behind.dat";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  WriteBehind behind(fd);
  const std::vector<char> block(kMegabyte, 'x');
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    behind.wrote(block.size());
  }
  EXPECT_TRUE(SyncedWithin(behind, 4 * kMegabyte));
  EXPECT_EQ(behind.stop(), 0);
  close(fd);
  std::filesystem::remove(path);
}

// A sync that fails is told at stop(), since the file's own fsync may not tell it again.
TEST(WriteBehind, StopReportsAFailedSync) {
  const int fd = open("/dev/null", O_WRONLY);  // a device without fdatasync
  ASSERT_GE(fd, 0);
  WriteBehind behind(fd);
  behind.wrote(4 * kMegabyte);
  EXPECT_TRUE(SyncedWithin(behind, 4 * kMegabyte));
  EXPECT_EQ(behind.stop(), EINVAL);
  close(fd);
}

// Less than a step written: the final fsync has it all, the thread syncs nothing.
TEST(WriteBehind, NothingBelowAStep) {
  const int fd = open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  WriteBehind behind(fd);
  behind.wrote(kMegabyte);
  EXPECT_EQ(behind.stop(), 0);
  EXPECT_EQ(behind.synced(), 0u);
  close(fd);
}

}  // namespace
