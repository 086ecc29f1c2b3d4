/*
 * Checks that saving one lottery account rewrites its own 60 bytes of USERDATA.DAT and nothing
 * else, and that a save without the file ends in a run-time error.
 */
#include "data/lottery_account_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/record_bytes.h"
#include "fakes/run_time_error_of.h"
#include "host/file_system.h"

namespace {

TEST(SaveLotteryAccountTest, RewritesOnlyItsRecord) {
  TemporaryDirectory directory;
  // The neighbours hold nonzero fields, so a write that strays or clears them shows in the
  // comparison.
  const std::vector<uint8_t> first = RecordBytes(60).text(0, "Alice").int32(36, 7);
  const std::vector<uint8_t> third = RecordBytes(60).text(0, "Carol").int32(56, -3);
  WriteFileBytes("USERDATA.DAT", Cat({first, RecordBytes(60).text(0, "Bob"), third}));

  LotteryAccount bob;
  bob.name = "Bob";
  bob.timeSpent = 1;
  bob.timeWon = 2;
  bob.kbSpent = 3;
  bob.kbWon = 4;
  bob.timeBalance = 5;
  bob.kbBalance = -6;
  // Indexes count from 0: record 1 covers bytes 60 to 119.
  kLotteryAccounts.save(bob, 1);

  const std::vector<uint8_t> saved =
      RecordBytes(60).text(0, "Bob").int32(36, 1).int32(40, 2).int32(44, 3).int32(48, 4).int32(52, 5).int32(56, -6);
  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), Cat({first, saved, third}));
}

TEST(SaveLotteryAccountTest, AMissingFileEndsTheRun) {
  TemporaryDirectory directory;
  EXPECT_EQ(RunTimeErrorOf([] { kLotteryAccounts.save(LotteryAccount{}, 0); }).code, 2);
  // The failed save must not leave a new file behind.
  EXPECT_FALSE(PathExists("USERDATA.DAT"));
}

}  // namespace
