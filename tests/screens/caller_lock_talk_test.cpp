// A caller's session waiting for the game lock that another process holds: the session's
// watch goes on while it waits, and whatever ends the wait leaves every file as it was.

#include "screens/caller_lock_talk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/door_log.h"
#include "fakes/lock_holder.h"
#include "screens/games_fixture.h"
#include "screens/purchase_menu.h"
#include "machine/pc_scan_codes.h"
#include "machine/program_end.h"

namespace {

struct WaitCase {
  const char* name;
  void (*script)(FakePlatform& fake, Door& door);  // what happens during the wait
  int exitCode;
  std::string tail;  // the last lines the caller received
};

class LockWaitTest : public GamesTest, public testing::WithParamInterface<WaitCase> {
 protected:
  LockWaitTest() {
    door.config.price(GameKind::MonthlyRaffle) = {4, 40, 0, 0};
    const Bytes bank = BankBytes("John Doe", 100, 1000, 0x22);
    writeFile("DEPOSIT.DAT", bank);
    setBank(bank, 0);
    writeFile("USERDATA.DAT", AccountBytes("John Doe", 0, 0, 0, 0, 0, 0));
    writeFile("GAMEDATA.DAT", CounterBytes(3, 4, 1005, 1010));
    writeFile("TICKETS.DAT", {});
  }
};

const std::string kWaited = "m\r\nPlease wait...\r\n";

// The other node never lets go; the sale of a monthly raffle ticket waits for it.
TEST_P(LockWaitTest, EndsTheWaitWithNothingWritten) {
  const WaitCase& c = GetParam();
  const std::vector<std::string> names{"DEPOSIT.DAT", "USERDATA.DAT", "GAMEDATA.DAT", "TICKETS.DAT"};
  std::vector<Bytes> before;
  for (const std::string& name : names) before.push_back(file(name));
  LockHolder otherNode("GAMEDATA.DAT", kGameLockByte, 1);
  ASSERT_TRUE(otherNode.held());
  type("cm");
  c.script(fake, door);
  StartDoorLog(fake.clock, 4, "door");

  const int code = ExitCodeOf([&] { PurchaseMenu(door); });
  StopDoorLog();

  EXPECT_EQ(code, c.exitCode);
  const std::string tail = kWaited + c.tail;
  ASSERT_GE(sent().size(), tail.size()) << sent();
  EXPECT_EQ(sent().substr(sent().size() - tail.size()), tail);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(file(names[i]), before[i]) << names[i];
}

INSTANTIATE_TEST_SUITE_P(
    LockWait, LockWaitTest,
    testing::Values(
        WaitCase{"CallerHangsUp", [](FakePlatform& fake, Door&) { fake.line.dropCarrier(2000); },
                 exit_code::kCarrierLost, "\x1b[33;1mCARRIER LOST!\x1b[0m\r\n"},
        WaitCase{"SysopHangsUp",
                 [](FakePlatform& fake, Door&) { fake.keyboard.pressExtended(scan_code::kAltH, 2000); },
                 exit_code::kCarrierLost, "\x1b[33;1mCARRIER LOST!\x1b[0m\r\n"},
        // The clock's minute changes 57 s into the wait, with the caller's last minute.
        WaitCase{"TimeRunsOut", [](FakePlatform&, Door& door) { door.session.minutesLeft = 1; },
                 exit_code::kTimeLimit, "\r\n\x1b[33;1mTIME LIMIT!\x1b[0m\a\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A platform's shorter limit ends the wait there, and the log names it.
TEST_F(LockWaitTest, LogNamesTheLimit) {
  LockHolder otherNode("GAMEDATA.DAT", kGameLockByte, 1);
  ASSERT_TRUE(otherNode.held());
  fake.platform.lockPatience = {500, 3000};
  type("cm");
  StartDoorLog(fake.clock, 4, "door");
  EXPECT_EQ(ExitCodeOf([&] { PurchaseMenu(door); }), exit_code::kLockTimeout);
  StopDoorLog();
  const Bytes log = file("ZGAME.LOG");
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find(" 4 door gave up: the game lock stayed locked by another node for 3 seconds\n"),
            std::string::npos)
      << text;
}

// A lock wait neither pauses nor idles: each line the caller is told is pushed out as soon
// as it is written, not when the wait ends.
TEST_F(LockWaitTest, EachLineGoesOutAtOnce) {
  LockHolder otherNode("GAMEDATA.DAT", kGameLockByte, 1);
  ASSERT_TRUE(otherNode.held());
  fake.platform.lockPatience = {500, 3000};
  type("cm");
  EXPECT_EQ(ExitCodeOf([&] { PurchaseMenu(door); }), exit_code::kLockTimeout);

  const std::string waited = "Please wait...\r\n";
  const std::string busy = "The lottery is busy on another node.  Please try again later.\r\n";
  ASSERT_NE(sent().find(waited), std::string::npos) << sent();
  ASSERT_NE(sent().find(busy), std::string::npos) << sent();
  std::vector<std::size_t> flushed;
  for (const FakeIdle::Flush& flush : fake.idler.flushes()) flushed.push_back(flush.sentBytes);
  EXPECT_EQ(flushed, (std::vector<std::size_t>{sent().find(waited) + waited.size(), sent().find(busy) + busy.size()}));
  EXPECT_GE(fake.idler.flushes().front().atMs, 500);
  EXPECT_LT(fake.idler.flushes().back().atMs, 3100);
}

}  // namespace
