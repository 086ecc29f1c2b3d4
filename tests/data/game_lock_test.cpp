#include "data/game_lock.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fakes/fake_platform.h"
#include "fakes/lock_holder.h"
#include "fakes/record_bytes.h"

namespace {

// Whether another node, opening GAMEDATA.DAT as it stands now, could take the game lock.
bool AnotherNodeCouldLock() { return LockHolder("GAMEDATA.DAT", kGameLockByte, 1).held(); }

// The session keeps its lock descriptor between holds; a GAMEDATA.DAT put in place by a
// rename meanwhile (a sysop's restore) is the file the other nodes open, so the next hold
// must lock that one and not the file the old descriptor still holds open.
TEST(GameLockTest, LocksTheFileTheNameLeadsToNow) {
  TemporaryDirectory directory;
  FakePlatform fake;
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(1, 0, 1001, 1000));
  {
    GameLock lock(fake.platform, LockTalk{});
    EXPECT_FALSE(AnotherNodeCouldLock());
  }
  EXPECT_TRUE(AnotherNodeCouldLock());

  WriteFileBytes("GAMEDATA.NEW", CounterBytes(2, 0, 1002, 1000));
  ASSERT_EQ(std::rename(InTestDirectory("GAMEDATA.NEW").c_str(), InTestDirectory("GAMEDATA.DAT").c_str()), 0);
  {
    GameLock lock(fake.platform, LockTalk{});
    EXPECT_FALSE(AnotherNodeCouldLock());
  }
  EXPECT_TRUE(AnotherNodeCouldLock());
}

// Gone between two holds, the file is not locked through the old descriptor: there is
// nothing to lock, as when it was never there, until start-up's lock creates it again.
TEST(GameLockTest, AMissingFileIsNotLockedThroughAnOldDescriptor) {
  TemporaryDirectory directory;
  FakePlatform fake;
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(1, 0, 1001, 1000));
  { GameLock lock(fake.platform, LockTalk{}); }
  ASSERT_EQ(std::remove(InTestDirectory("GAMEDATA.DAT").c_str()), 0);
  {
    GameLock lock(fake.platform, LockTalk{});
    EXPECT_FALSE(lock.createdCounters());
    EXPECT_FALSE(PathExists("GAMEDATA.DAT"));
  }
  {
    GameLock lock(fake.platform, LockTalk{}, GameLock::Counters::kCreateWhenMissing);
    EXPECT_TRUE(lock.createdCounters());
    EXPECT_FALSE(AnotherNodeCouldLock());
  }
  EXPECT_TRUE(AnotherNodeCouldLock());
}

}  // namespace
