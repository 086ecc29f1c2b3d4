// Sessions on several nodes at once: each change of a shared file builds on what another
// node wrote, and a lock not had in time ends the run before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <utility>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/door_log.h"
#include "data/lottery_records.h"
#include "door.h"
#include "fakes/fake_platform.h"
#include "fakes/record_bytes.h"
#include "screens/purchase_menu.h"
#include "screens/ticket_review.h"
#include "screens/transfer_winnings.h"
#include "machine/file_locks.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace {

int32_t Le32At(const Bytes& bytes, std::size_t offset) {
  return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// A caller on line on his own node: his own fake machine, sharing the door directory.
struct Node {
  Node(const std::string& name, int32_t index) {
    fake.clock.pauseInRealTime();  // the nodes wait for each other's locks in real time
    door.session.commPort = 1;
    door.session.callerName = name;
    door.session.minutesLeft = 60;
    door.session.securityLevel = 20;
    door.lottery = DecodeLotteryAccount(std::span<const uint8_t, 60>(ReadFileBytes("USERDATA.DAT").data() + 60 * index, 60));
    door.lotteryIndex = index;
    const Bytes bank = ReadFileBytes("DEPOSIT.DAT");
    std::copy(bank.begin() + 151 * index, bank.begin() + 151 * (index + 1), door.bank.raw.begin());
    door.bankIndex = index;
    door.lotterySeen = door.lottery;
    door.bankSeen = door.bank;
    door.config.price(GameKind::DailyPick3) = {1, 10, 1, 0};
    door.config.price(GameKind::WeeklyRaffle) = {2, 20, 0, 0};
  }
  FakePlatform fake;
  Door door{fake.platform};
};

// Every caller's accounts, DEPOSIT.CFG and DEPOSIT.SEC for a transfer, the counters and no ticket.
void WriteNode(const std::vector<std::string>& callers, int32_t bankTime, int32_t lotteryTime) {
  Bytes bank, accounts;
  for (const std::string& name : callers) {
    bank = Cat({bank, BankBytes(name, bankTime, 100000, 0x31)});
    accounts = Cat({accounts, AccountBytes(name, 0, 0, 0, 0, lotteryTime, 0)});
  }
  WriteFileBytes("DEPOSIT.DAT", bank);
  WriteFileBytes("USERDATA.DAT", accounts);
  WriteFileBytes("DEPOSIT.CFG", Bytes(304, 7));
  WriteFileBytes("DEPOSIT.SEC", LimitBytes(20, 1000000, 1000000));
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
  WriteFileBytes("TICKETS.DAT", {});
}

template <typename Body>
void AtOnce(std::vector<std::unique_ptr<Node>>& nodes, Body body) {
  std::vector<std::thread> threads;
  for (auto& node : nodes) threads.emplace_back([&node, &body] {
    try {
      body(*node);
    } catch (const ProgramEnd& end) {
      ADD_FAILURE() << "a session ended with " << end.code;
    }
  });
  for (std::thread& thread : threads) thread.join();
}

// Four nodes buying at once number every raffle ticket once and pay for each.
TEST(SharedFiles, FourNodesBuyingAtOnce) {
  TemporaryDirectory directory;
  constexpr int kNodes = 4;
  constexpr int kRounds = 15;
  std::vector<std::string> callers;
  for (int i = 0; i < kNodes; ++i) callers.push_back("Caller " + std::to_string(i));
  WriteNode(callers, 1000, 0);
  std::vector<std::unique_ptr<Node>> nodes;
  for (int i = 0; i < kNodes; ++i) nodes.push_back(std::make_unique<Node>(callers[i], i));
  std::string keys;
  for (int round = 0; round < kRounds; ++round) keys += "cw\rad123y\r";
  for (auto& node : nodes) node->fake.line.type(keys + "-");

  AtOnce(nodes, [](Node& node) { PurchaseMenu(node.door); });

  const Bytes tickets = ReadFileBytes("TICKETS.DAT");
  ASSERT_EQ(tickets.size(), 57u * kNodes * kRounds * 2);
  std::multiset<int32_t> numbers;
  for (std::size_t at = 0; at < tickets.size(); at += 57)
    if (tickets[at + 38] == 6) numbers.insert(Le32At(tickets, at + 39));
  std::multiset<int32_t> expected;
  for (int32_t n = 1000; n < 1000 + kNodes * kRounds; ++n) expected.insert(n);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(kNodes * kRounds, 0, 1000 + kNodes * kRounds, 1000));
  const Bytes bank = ReadFileBytes("DEPOSIT.DAT");
  const Bytes accounts = ReadFileBytes("USERDATA.DAT");
  for (int i = 0; i < kNodes; ++i) {
    SCOPED_TRACE(callers[i]);
    EXPECT_EQ(Le32At(bank, 151 * i + 40), 1000 - 3 * kRounds);
    EXPECT_EQ(Le32At(accounts, 60 * i + 36), 3 * kRounds);  // minutes spent
  }
}

// One caller on two nodes: one session collects his prizes while the other moves minutes
// into the bank, one at a time. Every minute credited or moved is in the files.
TEST(SharedFiles, OneCallerTwoNodes) {
  TemporaryDirectory directory;
  WriteNode({"John Doe"}, 500, 100);
  constexpr int kWinners = 30;
  constexpr int kMoves = 20;
  Bytes tickets;
  for (int i = 0; i < kWinners; ++i) tickets = Cat({tickets, TicketBytes("John Doe", 4, 1, 0, 1, 10, "123")});
  WriteFileBytes("TICKETS.DAT", tickets);
  std::vector<std::unique_ptr<Node>> nodes;
  nodes.push_back(std::make_unique<Node>("John Doe", 0));
  nodes.push_back(std::make_unique<Node>("John Doe", 0));
  nodes[0]->fake.line.type("yyy\r");
  std::string moves;
  for (int i = 0; i < kMoves; ++i) moves += "1\r\r";
  nodes[1]->fake.line.type(moves);

  Node& reviewing = *nodes[0];
  Node& moving = *nodes[1];
  std::thread review([&] { ReviewTickets(reviewing.door); });
  std::thread transfer([&] {
    for (int i = 0; i < kMoves; ++i) TransferWinnings(moving.door);
  });
  review.join();
  transfer.join();

  const Bytes accounts = ReadFileBytes("USERDATA.DAT");
  EXPECT_EQ(Le32At(accounts, 40), kWinners);                  // minutes won
  EXPECT_EQ(Le32At(accounts, 52), 100 + kWinners - kMoves);   // minutes left to move
  EXPECT_EQ(Le32At(ReadFileBytes("DEPOSIT.DAT"), 40), 500 + kMoves);
  EXPECT_EQ(ReadFileBytes("BANKBOOK.DAT").size(), 121u * 3 * kMoves);
  const Bytes after = ReadFileBytes("TICKETS.DAT");
  for (std::size_t at = 0; at < after.size(); at += 57) EXPECT_EQ(after[at + 37], 5) << "ticket " << at / 57;
}

// The node's door and caller on a platform whose locks are `locks`.
struct DoorWithLocks {
  DoorWithLocks(Node& node, FileLocks& locks)
      : platform{node.fake.platform.fossil, node.fake.platform.console, node.fake.platform.clock,
                 node.fake.platform.random, node.fake.platform.idler, node.fake.platform.notes, locks},
        door{platform} {
    door.session = node.door.session;
    door.config = node.door.config;
    door.lottery = node.door.lottery;
    door.bank = node.door.bank;
  }
  Platform platform;
  Door door;
};

// Locks that another node never lets go: each wait tells once and runs out.
class HeldElsewhere : public FileLocks {
 public:
  bool lock(DosFile&, int64_t, int64_t, const LockWait& wait) override {
    if (wait.notice) wait.notice();
    return false;
  }
};

// A sale that never gets the lock tells the caller and ends with nothing written.
TEST(SharedFiles, SaleWithoutTheLock) {
  TemporaryDirectory directory;
  WriteNode({"John Doe"}, 1000, 0);
  const Bytes bank = ReadFileBytes("DEPOSIT.DAT");
  const Bytes accounts = ReadFileBytes("USERDATA.DAT");
  const Bytes counters = ReadFileBytes("GAMEDATA.DAT");
  Node node("John Doe", 0);
  HeldElsewhere held;
  DoorWithLocks locked(node, held);
  Door& door = locked.door;
  node.fake.line.type("cw");
  StartDoorLog(node.fake.clock, 4, "door");

  const int code = ExitCodeOf([&] { PurchaseMenu(door); });
  StopDoorLog();

  EXPECT_EQ(code, exit_code::kLockTimeout);
  const std::string& sent = node.fake.line.sent();
  const std::string tail = "w\r\nPlease wait...\r\nThe lottery is busy on another node.  Please try again later.\r\n";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
  EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), bank);
  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), accounts);
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), counters);
  EXPECT_TRUE(ReadFileBytes("TICKETS.DAT").empty());
  const Bytes log = ReadFileBytes("ZGAME.LOG");
  const std::string logText(log.begin(), log.end());
  EXPECT_NE(logText.find(" 4 door gave up: the game lock stayed locked by another node for 60 seconds\n"),
            std::string::npos)
      << logText;
}

// Locks had only after a wait long enough to be told of, each one.
class HadAfterAWait : public FileLocks {
 public:
  bool lock(DosFile&, int64_t, int64_t, const LockWait& wait) override {
    if (wait.notice) wait.notice();
    return true;
  }
};

// A sale waits for the game lock and then for the caller's bank record: one "Please wait...".
TEST(SharedFiles, TwoLocksOneNotice) {
  TemporaryDirectory directory;
  WriteNode({"John Doe"}, 1000, 0);
  Node node("John Doe", 0);
  HadAfterAWait slow;
  DoorWithLocks waiting(node, slow);
  Door& door = waiting.door;
  node.fake.line.type("cw\r-");

  PurchaseMenu(door);

  const std::string& sent = node.fake.line.sent();
  EXPECT_NE(sent.find("w\r\nPlease wait...\r\nTicket Sold."), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Please wait..."), sent.rfind("Please wait..."));
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT").size(), 57u);
}

// Runs `action` once, the first time the session waits for the caller.
class FirstWaitRuns : public IdleWait {
 public:
  FirstWaitRuns(IdleWait& wait, std::function<void()> action) : wait_(wait), action_(std::move(action)) {}
  void idle(Deadline deadline) override {
    if (action_) std::exchange(action_, nullptr)();
    wait_.idle(deadline);
  }
  void flushOutput() override { wait_.flushOutput(); }

 private:
  IdleWait& wait_;
  std::function<void()> action_;
};

// A draw run's purge while the pager waits renumbers the file: the next page goes on with
// the caller's next ticket, none shown twice and none left out.
TEST(SharedFiles, PurgeDuringTheMoreWait) {
  TemporaryDirectory directory;
  WriteNode({"John Doe"}, 0, 0);
  Bytes tickets;
  for (int i = 0; i < 21; ++i) {
    tickets = Cat({tickets, TicketBytes("Jane Roe", 3, 1, 0, 1, 1, "000")});  // purged tonight
    tickets = Cat({tickets, TicketBytes("John Doe", 1, 1, 0, 1, 1, std::to_string(100 + i))});
  }
  tickets = Cat({tickets, TicketBytes("John Doe", 2, 1, 0, 1, 1, "777"), TicketBytes("John Doe", 1, 1, 0, 1, 1, "888")});
  WriteFileBytes("TICKETS.DAT", tickets);
  Node node("John Doe", 0);
  // As the purge does it: the tickets still waiting or unseen, written apart and renamed over.
  FirstWaitRuns purgeFirst(node.fake.idler, [] {
    const Bytes before = ReadFileBytes("TICKETS.DAT");
    Bytes kept;
    for (std::size_t at = 0; at < before.size(); at += 57)
      if (before[at + 37] != 3) kept.insert(kept.end(), before.begin() + at, before.begin() + at + 57);
    WriteFileBytes("TEMPDEL!.DAT", kept);
    std::filesystem::rename(InTestDirectory("TEMPDEL!.DAT"), InTestDirectory("TICKETS.DAT"));
  });
  Platform& fake = node.fake.platform;
  Platform waiting{fake.fossil, fake.console, fake.clock, fake.random, purgeFirst, fake.notes};
  Door door{waiting};
  door.session = node.door.session;
  door.lottery = node.door.lottery;
  node.fake.line.type("y", 1000).type("\r");

  ReviewTickets(door);

  const std::string& sent = node.fake.line.sent();
  const std::string pageTwo = sent.substr(sent.find("More? [Y,n]: ") + 13);
  EXPECT_EQ(pageTwo, "y\r\n"
                     "Daily Pick 3                  Numbers: 777    Losing Ticket.\r\n"
                     "Daily Pick 3                  Numbers: 888    Not Yet Processed\r\n"
                     "Press ENTER to continue...\r\n");
  const Bytes after = ReadFileBytes("TICKETS.DAT");
  ASSERT_EQ(after.size(), 57u * 23);
  EXPECT_EQ(after[57 * 21 + 37], 3);  // the losing ticket, seen at its new place
}

// The bank door as another program: it takes the fcntl lock of the caller's record, withdraws
// `minutes` and lets go, just before this run's own lock on that record is granted.
class BankDoorWithdrawsFirst : public FileLocks {
 public:
  explicit BankDoorWithdrawsFirst(int32_t minutes) : minutes_(minutes) {}
  bool lock(DosFile& file, int64_t start, int64_t length, const LockWait& wait) override {
    if (file.name().find("DEPOSIT.DAT") != std::string::npos && minutes_ != 0) {
      DosFile bankDoor("DEPOSIT.DAT", DosFile::Mode::kOpenExisting);
      EXPECT_TRUE(bankDoor.tryLockRange(start, length));
      std::array<uint8_t, 4> balance{};
      bankDoor.readAt(start + 40, balance);
      const int32_t left = Le32At(Bytes(balance.begin(), balance.end()), 0) - std::exchange(minutes_, 0);
      const Bytes bytes = Le32(left);
      bankDoor.writeAt(start + 40, bytes);
      bankDoor.close();
    }
    return OpenFileDescriptionLocks().lock(file, start, length, wait);
  }

 private:
  int32_t minutes_;
};

// Tickets on credit: the price is checked again against the bank record read under the
// locks. A caller with 3 minutes whose other node sold a 2-minute ticket since, or whose
// bank door took 2 minutes out meanwhile, is refused with nothing written.
TEST(SharedFiles, NoTicketOnCredit) {
  // The nodes' callers have no ANSI: the colours are left out.
  const std::string refusal =
      "y\r\nSorry, you do not have enough time/KB in your bank account to purchase this\r\n"
      "ticket.  Please deposit more time and KB into your account, and try again!\r\nPress ENTER to continue...\r\n";
  for (const bool byTheBankDoor : {false, true}) {
    SCOPED_TRACE(byTheBankDoor ? "the bank door withdrew" : "another node sold");
    TemporaryDirectory directory;
    WriteNode({"John Doe"}, 3, 0);
    Node first("John Doe", 0);
    Node second("John Doe", 0);  // its menu shows 3 minutes too
    first.door.config.price(GameKind::DailyPick3) = {2, 10, 0, 0};
    second.door.config.price(GameKind::DailyPick3) = {2, 10, 0, 0};
    BankDoorWithdrawsFirst bankDoor(byTheBankDoor ? 2 : 0);
    DoorWithLocks late(second, bankDoor);
    late.door.bankIndex = second.door.bankIndex;
    late.door.bankSeen = second.door.bankSeen;
    late.door.lotterySeen = second.door.lotterySeen;
    if (!byTheBankDoor) {
      first.fake.line.type("ad123y\r-");
      PurchaseMenu(first.door);
      ASSERT_NE(first.fake.line.sent().find("Ticket Sold."), std::string::npos);
    }
    const Bytes bank = ReadFileBytes("DEPOSIT.DAT");
    const Bytes tickets = ReadFileBytes("TICKETS.DAT");
    const Bytes accounts = ReadFileBytes("USERDATA.DAT");
    const Bytes counters = ReadFileBytes("GAMEDATA.DAT");
    second.fake.line.type("ad456y\r-");

    PurchaseMenu(late.door);

    const std::string& sent = second.fake.line.sent();
    EXPECT_NE(sent.find(refusal), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Ticket Sold."), std::string::npos);
    EXPECT_EQ(Le32At(ReadFileBytes("DEPOSIT.DAT"), 40), 1);
    if (!byTheBankDoor) {
      EXPECT_EQ(ReadFileBytes("DEPOSIT.DAT"), bank);
    }
    EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), tickets);
    EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), accounts);
    EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), counters);
    EXPECT_TRUE(NoChangeUnderWay(ReadFileBytes("ZGINTENT.DAT")));
  }
}

}  // namespace
