#include "machine/file_locks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/lock_holder.h"
#include "host/file_system.h"
#include "host/lock_wake_words.h"
#include "host/system_clock.h"

namespace {

// Short limits: the waits below either end at once or run into a holder that never lets go.
constexpr LockPatience kShort{20, 60};

class FileLocksTest : public testing::Test {
 protected:
  FileLocksTest() { WriteFileBytes("GAMEDATA.DAT", {1, 2, 3}); }
  DosFile open() { return DosFile("GAMEDATA.DAT", DosFile::Mode::kOpenExisting); }
  LockWait quick(std::function<void()> notice = {}) { return LockWait{clock, kShort, std::move(notice), {}}; }
  FileLocks& locks = OpenFileDescriptionLocks();
  SystemClock clock;
  TemporaryDirectory directory;
};

// A held range makes the next holder wait, tell once that it waits, and give up.
TEST_F(FileLocksTest, WaiterTellsOnceThenGivesUp) {
  DosFile first = open();
  DosFile second = open();
  ASSERT_TRUE(locks.lock(first, 1000, 1, quick()));

  int notices = 0;
  EXPECT_FALSE(locks.lock(second, 1000, 1, quick([&] { ++notices; })));
  EXPECT_EQ(notices, 1);
  // Another byte is free, and the file's own bytes are untouched by a lock past its end.
  EXPECT_TRUE(locks.lock(second, 1001, 1, quick()));
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), (std::vector<uint8_t>{1, 2, 3}));
}

// Open-file-description locks: a second descriptor of the same file, opened and closed by
// the holder's own process, does not drop the lock (a classic POSIX lock would be gone).
TEST_F(FileLocksTest, ClosingAnotherFdKeepsTheLock) {
  DosFile holder = open();
  ASSERT_TRUE(locks.lock(holder, 1000, 1, quick()));
  open().close();

  DosFile other = open();
  EXPECT_FALSE(locks.lock(other, 1000, 1, quick()));
  holder.close();
  EXPECT_TRUE(locks.lock(other, 1000, 1, quick()));
}

// A waiter goes on when the holder, in another thread, lets go.
// The waiter's notice is what lets the holder go, so the wait is seen to end by the
// release and not by a time-out.
TEST_F(FileLocksTest, WaiterGoesOnAtTheRelease) {
  DosFile holder = open();
  ASSERT_TRUE(locks.lock(holder, 1000, 1, quick()));
  std::atomic<bool> release{false};
  std::thread holding([&] {
    while (!release) std::this_thread::yield();
    holder.close();
  });

  DosFile waiter = open();
  const bool held = locks.lock(waiter, 1000, 1, LockWait{clock, {20, 60000}, [&] { release = true; }, {}});
  holding.join();
  EXPECT_TRUE(held);
}

// Against a holder in another process, on a clock that only moves when the waiter sleeps:
// the wait retries without blocking, tells at half a second, sleeps a millisecond at first
// and never more than 20 ms, and gives up at its limit to the millisecond.
TEST_F(FileLocksTest, WaitForAnotherProcessRetriesUntilTheLimit) {
  LockHolder other("GAMEDATA.DAT", 1000, 1);
  ASSERT_TRUE(other.held());
  FakeClock fake;
  int64_t toldAt = -1;
  int checks = 0;
  DosFile waiter = open();
  const LockWait wait{fake, {500, 3000}, [&] { toldAt = fake.milliseconds(); }, [&] { ++checks; }};

  EXPECT_FALSE(locks.lock(waiter, 1000, 1, wait));

  EXPECT_GE(toldAt, 500);
  EXPECT_LT(toldAt, 520);
  EXPECT_EQ(fake.milliseconds(), 3000);
  const std::vector<int>& pauses = fake.pauses();
  ASSERT_GT(pauses.size(), 3u);
  EXPECT_EQ(pauses.front(), 1);
  EXPECT_LT(pauses[1], 20);
  for (const int pause : pauses) EXPECT_LE(pause, 20);
  EXPECT_EQ(static_cast<std::size_t>(checks), pauses.size() + 1);  // before each sleep and at the end
}

// The other process lets go when the waiter says it waits: the waiter has the lock at its
// next try, long before the limit.
TEST_F(FileLocksTest, AnotherProcessLetsGo) {
  LockHolder other("GAMEDATA.DAT", 1000, 1);
  ASSERT_TRUE(other.held());
  DosFile waiter = open();
  const LockWait wait{clock, {20, 60000}, [&] { other.letGo(); }, {}};
  EXPECT_TRUE(locks.lock(waiter, 1000, 1, wait));
}

// A check that ends the run (a caller who hung up) ends the wait at once, without the lock.
TEST_F(FileLocksTest, CheckEndsTheWait) {
  LockHolder other("GAMEDATA.DAT", 1000, 1);
  ASSERT_TRUE(other.held());
  FakeClock fake;
  DosFile waiter = open();
  struct HungUp {};
  const LockWait wait{fake, {500, 60000}, {}, [&] {
                        if (fake.milliseconds() >= 100) throw HungUp{};
                      }};
  EXPECT_THROW(locks.lock(waiter, 1000, 1, wait), HungUp);
  EXPECT_LT(fake.milliseconds(), 125);
  other.letGo();
  EXPECT_TRUE(waiter.tryLockRange(1000, 1));
}

// A waiter queues behind one already in line (holding the range's waiting room): the lock
// let go during its wait is left to the first in line, and taken once the room is free.
TEST_F(FileLocksTest, WaiterQueuesBehindTheFirstInLine) {
  FakeClock fake;
  DosFile waiter = open();
  LockHolder holder("GAMEDATA.DAT", 1000, 1);
  ASSERT_TRUE(holder.held());
  {
    LockHolder firstInLine("GAMEDATA.DAT", 1000 + kLockWaitingRoom, 1);
    ASSERT_TRUE(firstInLine.held());
    EXPECT_FALSE(locks.lock(waiter, 1000, 1, LockWait{fake, {20, 100}, [&] { holder.letGo(); }, {}}));
  }
  EXPECT_TRUE(locks.lock(waiter, 1000, 1, LockWait{fake, {20, 100}, {}, {}}));
  // Had, it leaves the room to the next waiter.
  LockHolder next("GAMEDATA.DAT", 1000 + kLockWaitingRoom, 1);
  EXPECT_TRUE(next.held());
}

// A clock that moves only when slept on and says which word each sleep watched.
class WatchingClock : public FakeClock {
 public:
  void pauseUnlessMoved(int milliseconds, const std::atomic<uint32_t>* word, uint32_t, bool, uint32_t) override {
    watched.push_back(word);
    pause(milliseconds);
  }
  std::vector<const std::atomic<uint32_t>*> watched;
};

// Between tries a waiter sleeps on a word of this host that the release moves on: the first
// in line on the range's release, the others on its waiting room or their turn for it. (Tests in other processes
// share the words, so only what they cannot change is asserted.)
TEST_F(FileLocksTest, WaitersSleepOnTheWordsTheirReleaseMoves) {
  LockWakeWords* words = WakeWordsAt(1000);
  ASSERT_NE(words, nullptr) << "no shared memory for the wake words";
  LockHolder holder("GAMEDATA.DAT", 1000, 1);
  ASSERT_TRUE(holder.held());
  DosFile waiter = open();
  {
    LockHolder firstInLine("GAMEDATA.DAT", 1000 + kLockWaitingRoom, 1);
    WatchingClock behind;
    EXPECT_FALSE(locks.lock(waiter, 1000, 1, LockWait{behind, {20, 40}, {}, {}}));
    ASSERT_FALSE(behind.watched.empty());
    // Its turn to try the room not yet told, a waiter sleeps on its number's turn word.
    for (const auto* word : behind.watched) {
      const bool turn = std::find_if(std::begin(words->turns), std::end(words->turns),
                                     [&](const auto& t) { return &t == word; }) != std::end(words->turns);
      EXPECT_TRUE(word == &words->roomFreed || turn);
    }
  }
  WatchingClock first;
  EXPECT_FALSE(locks.lock(waiter, 1000, 1, LockWait{first, {20, 40}, {}, {}}));
  ASSERT_FALSE(first.watched.empty());
  EXPECT_EQ(first.watched.back(), &words->released);  // the room was free: this waiter is first
  waiter.close();

  DosFile next = open();
  holder.letGo();
  ASSERT_TRUE(locks.lock(next, 1000, 1, LockWait{first, {20, 40}, {}, {}}));
  const uint32_t released = words->released.load();
  locks.release(next, 1000, 1);
  EXPECT_NE(words->released.load(), released);
  EXPECT_TRUE(open().tryLockRange(1000, 1));
}

// At the head of the queue with the waiting room free, a waiter takes the room before its
// first sleep and so sleeps on the lock's release from the start: slept on the room
// instead, it missed the release and waited its whole first pause. (A range of its own:
// tests in other processes share the words of theirs.)
TEST_F(FileLocksTest, AWaiterTakesAFreeRoomBeforeItsFirstSleep) {
  constexpr int64_t kStart = 7340;
  LockWakeWords* words = WakeWordsAt(kStart);
  ASSERT_NE(words, nullptr) << "no shared memory for the wake words";
  LockHolder holder("GAMEDATA.DAT", kStart, 1);
  ASSERT_TRUE(holder.held());
  DosFile waiter = open();
  WatchingClock clock;
  EXPECT_FALSE(locks.lock(waiter, kStart, 1, LockWait{clock, {20, 40}, {}, {}}));
  ASSERT_FALSE(clock.watched.empty());
  EXPECT_EQ(clock.watched.front(), &words->released);
}

// The real clock's watched pause ends once the word moves, however long it was to last: a
// word moved before the pause began ends it at once, one moved by another thread wakes it.
TEST(WakeWords, APauseEndsWhenItsWordMoves) {
  std::atomic<uint32_t> word{7};
  SystemClock clock;
  clock.pauseUnlessMoved(60 * 60 * 1000, &word, 6, true, Clock::kAnyWake);

  std::thread waker([&] {
    while (word.load() == 7) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      WakeWaiters(word, 1);
    }
  });
  clock.pauseUnlessMoved(60 * 60 * 1000, &word, 7, false, Clock::kAnyWake);
  waker.join();
  EXPECT_NE(word.load(), 7u);
}

// A wake that names one waiter's bit leaves the others on the same word asleep: each
// round's wake for the second sleeper reaches it alone, never the first as well.
TEST(WakeWords, AWakeNamingABitWakesOnlyItsSleeper) {
  std::atomic<uint32_t> word{0};
  std::atomic<bool> done{false};
  std::atomic<int> gone{0};
  const auto sleeper = [&](uint32_t bits) {
    SystemClock clock;
    while (!done.load()) clock.pauseUnlessMoved(60 * 60 * 1000, &word, word.load(), false, bits);
    ++gone;
  };
  std::thread first(sleeper, 1u << 3);
  std::thread second(sleeper, 1u << 5);
  int reached = 0;
  for (int round = 0; round < 20; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int woken = WakeWaiters(word, INT32_MAX, 1u << 5);
    EXPECT_LE(woken, 1) << "round " << round;
    reached += woken;
  }
  EXPECT_GT(reached, 0);
  done = true;
  while (gone.load() < 2) {
    WakeWaiters(word, INT32_MAX);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  first.join();
  second.join();
}

}  // namespace
