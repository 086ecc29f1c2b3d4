// The built door on a directory another node holds locked: it waits, tells the caller, and
// goes on where it stood once the lock is let go.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "e2e/scripted_caller.h"
#include "fakes/record_bytes.h"

namespace {

// The byte of GAMEDATA.DAT past its end that every node locks for the lottery's files.
constexpr off_t kGameLockByte = off_t{1} << 40;

// A write lock held by this test as another node would hold it, until destroyed.
class HeldRange {
 public:
  HeldRange(const std::string& path, off_t start, off_t length) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &range) == 0;
  }
  ~HeldRange() { release(); }
  bool held() const { return held_; }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

// Waits until `waiters` runs have logged that they wait for the lottery files (a run that
// waits retries the lock, so the kernel's lock table shows no blocked waiter). False after
// ten seconds.
bool RunsLoggedWaiting(const NodeDirectory& node, int waiters) {
  const std::string waiting = "waiting for another node to release the lottery files";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    std::istringstream log(node.read("ZGAME.LOG"));
    int logged = 0;
    for (std::string line; std::getline(log, line);)
      if (line.find(waiting) != std::string::npos) ++logged;
    if (logged >= waiters) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

const Bytes kStranger = BankBytes("Jane Roe", 7, 70, 0x33, 0);

void WriteCallersNode(const NodeDirectory& node) {
  node.write("DORINFO1.DEF",
             "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nSpringfield\r\n1\r\n20\r\n60\r\n");
  node.write("ZGAME.CFG", Cat({{3, 15, 5, 20, 6, 28}, PriceBytes(5, 50, 100, 1000), PriceBytes(0, 0, 0, 0),
                               PriceBytes(0, 0, 0, 0), PriceBytes(0, 0, 0, 0), PriceBytes(0, 0, 0, 0),
                               PriceBytes(0, 0, 0, 0), PriceBytes(0, 0, 0, 0)}));
  node.write("DEPOSIT.DAT", Cat({kStranger, BankBytes("John Doe", 100, 1000, 0x44, 0)}));
  node.write("DEPOSIT.SEC", LimitBytes(20, 500, 5000, 0, 0));
  node.write("DEPOSIT.CFG", Bytes(304, 0x55));
  node.write("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
  node.write("USERDATA.DAT", AccountBytes("John Doe"));
  node.write("TICKETS.DAT", "");
}

struct HeldLockCase {
  const char* what;
  const char* file;
  off_t start;
  off_t length;
};

class ASaleWaitsFor : public testing::TestWithParam<HeldLockCase> {};

// The game lock, and John Doe's record in DEPOSIT.DAT as a bank program that locks it would hold it.
INSTANTIATE_TEST_SUITE_P(HeldLocks, ASaleWaitsFor,
                         testing::Values(HeldLockCase{"TheGameLock", "GAMEDATA.DAT", kGameLockByte, 1},
                                         HeldLockCase{"TheCallersBankRecord", "DEPOSIT.DAT", 151, 151}),
                         [](const auto& info) { return std::string(info.param.what); });

// It tells the caller once, and sells when the lock is let go.
TEST_P(ASaleWaitsFor, TellsOnceAndSellsOnRelease) {
  NodeDirectory node;
  WriteCallersNode(node);
  ScriptedCaller caller(node);
  caller.after("Select:", "p");
  caller.after("Select a game:", "a");
  caller.after("(d,w,m): ", "d");
  caller.after("1st number: ", "1");
  caller.after("2nd number: ", "2");
  caller.after("3rd number: ", "3");
  ASSERT_TRUE(caller.connection().waitFor("Correct? [y,n]: "));
  // Taken while the caller thinks: start-up and the menus are behind him, the sale ahead.
  HeldRange other(node.file(GetParam().file), GetParam().start, GetParam().length);
  ASSERT_TRUE(other.held());
  caller.after("Correct? [y,n]: ", "y");
  ASSERT_TRUE(caller.connection().waitFor("Please wait...\r\n")) << caller.connection().received();
  EXPECT_EQ(node.readBytes("DEPOSIT.DAT"), Cat({kStranger, BankBytes("John Doe", 100, 1000, 0x44, 0)}));
  EXPECT_EQ(node.read("TICKETS.DAT"), "");

  other.release();
  ASSERT_TRUE(caller.connection().waitFor("Press ENTER to continue...")) << caller.connection().received();
  // Sold, the session keeps its files open but neither lock: another node takes both.
  EXPECT_TRUE(HeldRange(node.file("GAMEDATA.DAT"), kGameLockByte, 1).held());
  EXPECT_TRUE(HeldRange(node.file("DEPOSIT.DAT"), 151, 151).held());
  caller.after("Press ENTER to continue...", "\r");
  caller.after("Select a game:", "-");
  caller.after("Select:", "q");
  EXPECT_EQ(caller.connection().wait(), 0) << caller.connection().errors();

  const std::string& received = caller.connection().received();
  EXPECT_EQ(received.find("Please wait..."), received.rfind("Please wait..."));
  EXPECT_NE(received.find("Please wait...\r\n\x1b[31;1mTicket Sold."), std::string::npos) << received;
  EXPECT_EQ(node.readBytes("DEPOSIT.DAT"), Cat({kStranger, BankBytes("John Doe", 95, 950, 0x44, 0)}));
  EXPECT_EQ(node.readBytes("TICKETS.DAT"), TicketBytes("John Doe", 1, 1, 0, 5, 50, "123"));
  EXPECT_EQ(node.readBytes("USERDATA.DAT"), AccountBytes("John Doe", 5, 0, 50));
}

// Tonight is the weekly raffle's draw and no other game's.
Bytes RaffleTonightConfig(const Today& today) {
  const auto later = static_cast<uint8_t>((today.weekday + 1) % 7);
  const auto notToday = static_cast<uint8_t>(today.day % 28 + 1);
  Bytes config{later, notToday, later, notToday, static_cast<uint8_t>(today.weekday), notToday};
  for (int kind = 1; kind <= 7; ++kind)
    Append(config, kind == 6 ? PriceBytes(10, 20, 100, 200) : PriceBytes(0, 0, 0, 0));
  return config;
}

// Two scheduled runs started at once, while a session holds the lock: the second waits for
// the first and finds tonight's raffle settled, so one winner is paid and logged once.
TEST(DrawRuns, TwoAtOnceRunInTurn) {
  NodeDirectory node;
  const Today today = LocalToday();
  node.write("ZGAME.CFG", RaffleTonightConfig(today));
  node.write("GAMEDATA.DAT", CounterBytes(1, 0, 1001, 1000));
  const Bytes tickets = Cat({TicketBytes("Gone", 3, 1, 0, 1, 1, "111"), TicketBytes("Rafe", 1, 6, 1000, 10, 20, "")});
  node.write("TICKETS.DAT", tickets);
  HeldRange session(node.file("GAMEDATA.DAT"), kGameLockByte, 1);
  ASSERT_TRUE(session.held());

  // With --dir each run keeps ZGAME.LOG, where it says that it waits.
  const std::vector<std::string> drawRun{"--dir", node.path(), "/P"};
  std::vector<std::unique_ptr<CallerConnection>> runs;
  runs.push_back(std::make_unique<CallerConnection>(node.path(), drawRun));
  ASSERT_TRUE(RunsLoggedWaiting(node, 1));
  runs.push_back(std::make_unique<CallerConnection>(node.path(), drawRun));
  ASSERT_TRUE(RunsLoggedWaiting(node, 2));
  EXPECT_EQ(node.readBytes("TICKETS.DAT"), tickets);  // no purge before the lock is had
  session.release();
  for (auto& run : runs) EXPECT_EQ(run->wait(), 0) << run->errors();
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the runs";

  EXPECT_EQ(node.readBytes("TICKETS.DAT"), TicketBytes("Rafe", 4, 6, 1000, 1 * 10 + 100, 1 * 20 + 200, ""));
  EXPECT_EQ(node.readBytes("GAMEDATA.DAT"), CounterBytes(0, 0, 1000, 1000));
  const std::string log = node.read("WINNERS.LOG");
  const std::string winner = LongDateOf(today) + ": WINNER : Rafe: Weekly Raffle : TicketNumber: 1000";
  ASSERT_NE(log.find(winner), std::string::npos) << log;
  EXPECT_EQ(log.find(winner), log.rfind(winner)) << log;
}

}  // namespace
