#include "platform/file_locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fakes/fake_platform.h"
#include "platform/file_system.h"

namespace {

// Short limits: the waits below either end at once or run into a holder that never lets go.
constexpr LockPatience kShort{20, 60};

class FileLocksTest : public testing::Test {
 protected:
  FileLocksTest() { WriteFileBytes("GAMEDATA.DAT", {1, 2, 3}); }
  DosFile open() { return DosFile("GAMEDATA.DAT", DosFile::Mode::kOpenExisting); }
  FileLocks& locks = OpenFileDescriptionLocks();
  TemporaryDirectory directory;
};

// A held range makes the next holder wait, tell once that it waits, and give up.
TEST_F(FileLocksTest, WaiterTellsOnceThenGivesUp) {
  DosFile first = open();
  DosFile second = open();
  ASSERT_TRUE(locks.lock(first, 1000, 1, kShort, nullptr));

  int notices = 0;
  EXPECT_FALSE(locks.lock(second, 1000, 1, kShort, [&] { ++notices; }));
  EXPECT_EQ(notices, 1);
  // Another byte is free, and the file's own bytes are untouched by a lock past its end.
  EXPECT_TRUE(locks.lock(second, 1001, 1, kShort, nullptr));
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), (std::vector<uint8_t>{1, 2, 3}));
}

// Open-file-description locks: a second descriptor of the same file, opened and closed by
// the holder's own process, does not drop the lock (a classic POSIX lock would be gone).
TEST_F(FileLocksTest, ClosingAnotherFdKeepsTheLock) {
  DosFile holder = open();
  ASSERT_TRUE(locks.lock(holder, 1000, 1, kShort, nullptr));
  open().close();

  DosFile other = open();
  EXPECT_FALSE(locks.lock(other, 1000, 1, kShort, nullptr));
  holder.close();
  EXPECT_TRUE(locks.lock(other, 1000, 1, kShort, nullptr));
}

// A waiter goes on when the holder, in another thread, lets go.
// The waiter's notice is what lets the holder go, so the wait is seen to end by the
// release and not by a time-out.
TEST_F(FileLocksTest, WaiterGoesOnAtTheRelease) {
  DosFile holder = open();
  ASSERT_TRUE(locks.lock(holder, 1000, 1, kShort, nullptr));
  std::atomic<bool> release{false};
  std::thread holding([&] {
    while (!release) std::this_thread::yield();
    holder.close();
  });

  DosFile waiter = open();
  const bool held = locks.lock(waiter, 1000, 1, LockPatience{20, 60000}, [&] { release = true; });
  holding.join();
  EXPECT_TRUE(held);
}

}  // namespace
