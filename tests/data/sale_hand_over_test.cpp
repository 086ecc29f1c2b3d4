// Sales left by nodes that wait for the game lock, made by its holder in its own hold.

#include "data/sale_hand_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/ticket_sale.h"
#include "fakes/fake_platform.h"
#include "fakes/faulty_directory.h"
#include "fakes/lock_holder.h"
#include "fakes/record_bytes.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace {

int32_t Le32At(const Bytes& bytes, std::size_t offset) {
  return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// A node selling a 2-minute weekly raffle ticket to its caller, record `index` of both
// account files.
struct Seller {
  Seller(std::string caller, int32_t record) : name(std::move(caller)), index(record) {
    fake.clock.pauseInRealTime();
    const Bytes banks = ReadFileBytes("DEPOSIT.DAT");
    std::copy_n(banks.begin() + 151 * index, 151, bank.raw.begin());
    const Bytes accounts = ReadFileBytes("USERDATA.DAT");
    lottery = DecodeLotteryAccount(std::span<const uint8_t, 60>(accounts.data() + 60 * index, 60));
    bankSeen = bank;
    lotterySeen = lottery;
    const Bytes ticketBytes = TicketBytes(name, 1, 6, 0, 2, 0, "");
    ticket = DecodeTicket(std::span<const uint8_t, 57>(ticketBytes.data(), 57));
  }
  bool sell() {
    return RecordSale(fake.platform, LockTalk{}, name, HeldRecord<BankAccountRecord>{bank, bankSeen, index},
                      HeldRecord<LotteryAccount>{lottery, lotterySeen, index}, counters, ticket);
  }
  FakePlatform fake;
  std::string name;
  int32_t index;
  BankAccountRecord bank;
  std::optional<BankAccountRecord> bankSeen;
  LotteryAccount lottery;
  std::optional<LotteryAccount> lotterySeen;
  RaffleCounters counters{};
  TicketRecord ticket;
};

// Callers with `minutes` in the bank each (one with `poorIndex` has 1), no ticket yet.
std::vector<std::string> WriteNode(int callers, int32_t minutes, int poorIndex = -1) {
  std::vector<std::string> names;
  Bytes bank, accounts;
  for (int i = 0; i < callers; ++i) {
    names.push_back("Caller " + std::to_string(i));
    bank = Cat({bank, BankBytes(names.back(), i == poorIndex ? 1 : minutes, 100, 0x31)});
    accounts = Cat({accounts, AccountBytes(names.back())});
  }
  WriteFileBytes("DEPOSIT.DAT", bank);
  WriteFileBytes("USERDATA.DAT", accounts);
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
  WriteFileBytes("TICKETS.DAT", {});
  return names;
}

// Sales posted for this door directory's game lock, not yet taken by a holder.
int Posted() {
  const uint64_t lockedFile = FileIdentity("GAMEDATA.DAT");
  int posted = 0;
  for (const HandOverSlot& slot : HandOverSlots()) {
    if (slot.directory == lockedFile && slot.state.load() == hand_over::kPosted) ++posted;
  }
  return posted;
}

bool AwaitPosted(int count) {
  for (int tries = 0; tries < 2000 && Posted() < count; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Posted() == count;
}

// Nodes that find the game lock held leave their sales; the holder, kept waiting under the
// lock for its own caller's bank record (the bank door has it), then makes every one of them
// in its own hold: the waiters never hold the lock, and each gets the next raffle number in
// the order they queued, pays, and has his spent minutes counted.
TEST(SaleHandOver, TheHolderSellsTheWaitersTickets) {
  TemporaryDirectory directory;
  if (HandOverSlots().empty()) GTEST_SKIP() << "no shared memory";
  constexpr int kWaiters = 4;
  const std::vector<std::string> names = WriteNode(kWaiters + 1, 10, 3);
  std::vector<std::unique_ptr<Seller>> sellers;
  for (int i = 0; i <= kWaiters; ++i) sellers.push_back(std::make_unique<Seller>(names[i], i));

  auto bankDoor = std::make_unique<LockHolder>("DEPOSIT.DAT", 0, 151);  // the holder's record
  bool holderSold = false;
  std::thread holder([&] { holderSold = sellers[0]->sell(); });
  while (LockHolder("GAMEDATA.DAT", kGameLockByte, 1).held()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<std::thread> waiters;
  std::vector<int> sold(kWaiters + 1, -1);
  for (int i = 1; i <= kWaiters; ++i) {
    waiters.emplace_back([&, i] { sold[i] = sellers[i]->sell() ? 1 : 0; });
    ASSERT_TRUE(AwaitPosted(i)) << "waiter " << i << " left no sale";  // one at a time: the queue's order
  }
  bankDoor.reset();
  holder.join();
  for (std::thread& waiter : waiters) waiter.join();

  EXPECT_TRUE(holderSold);
  EXPECT_EQ(sold, (std::vector<int>{-1, 1, 1, 0, 1})) << "caller 3 has 1 minute: refused";
  const Bytes tickets = ReadFileBytes("TICKETS.DAT");
  ASSERT_EQ(tickets.size(), 57u * 4);
  const Bytes banks = ReadFileBytes("DEPOSIT.DAT");
  const Bytes accounts = ReadFileBytes("USERDATA.DAT");
  const std::vector<int> buyers{0, 1, 2, 4};
  for (std::size_t n = 0; n < buyers.size(); ++n) {
    const int i = buyers[n];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Bytes(tickets.begin() + 57 * n, tickets.begin() + 57 * n + 36), Counted(35, names[i]));
    EXPECT_EQ(Le32At(tickets, 57 * n + 39), 1000 + static_cast<int32_t>(n));
    EXPECT_EQ(Le32At(banks, 151 * i + 40), 8);
    EXPECT_EQ(Le32At(accounts, 60 * i + 36), 2);
    // What the seller now holds is what was written.
    EXPECT_EQ(sellers[i]->ticket.raffleNumber, 1000 + static_cast<int32_t>(n));
    EXPECT_EQ(sellers[i]->bank.timeBalance(), 8);
    EXPECT_EQ(sellers[i]->lottery.timeSpent, 2);
    EXPECT_EQ(sellers[i]->counters.weeklyNextNumber, 1004);
  }
  EXPECT_EQ(Le32At(banks, 151 * 3 + 40), 1);
  EXPECT_EQ(sellers[3]->bank.timeBalance(), 1);
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(4, 0, 1004, 1000));
  EXPECT_EQ(Posted(), 0);
}

// A holder killed in its hold after it took a waiter's sale: the next holder settles the
// change it left, and the waiter, holding the lock at last, learns from its caller's
// USERDATA.DAT record whether that change sold its ticket, makes the sale itself when it did
// not, and ends its run when the record is neither (another session of the caller wrote it).
TEST(SaleHandOver, AWaiterWhoseHolderStoppedLearnsByTheFiles) {
  struct Case {
    const char* what;
    bool witnessed;
    bool made;          // the stopped holder's change stands in the files
    bool changedSince;  // the caller's record is neither before nor after
    bool sold;
    int32_t tickets;
  };
  const Case cases[] = {
      {"stopped before its change", false, false, false, true, 1},
      {"change undone", true, false, false, true, 1},
      {"change completed", true, true, false, true, 1},
      {"record changed since", true, false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory directory;
    if (HandOverSlots().empty()) GTEST_SKIP() << "no shared memory";
    const std::vector<std::string> names = WriteNode(1, 10);
    Seller waiter(names[0], 0);
    auto other = std::make_unique<LockHolder>("GAMEDATA.DAT", kGameLockByte, 1);
    std::optional<bool> sold;
    bool failed = false;
    std::thread thread([&] {
      try {
        sold = waiter.sell();
      } catch (const RunTimeError&) {
        failed = true;
      }
    });
    ASSERT_TRUE(AwaitPosted(1));
    {
      // The killed holder's part, done by hand: it takes the sale and, but for the first
      // case, writes down what its change would make of it.
      PosterWakes wakes;
      HeldOverSales held(FileIdentity("GAMEDATA.DAT"), 7, wakes);
      ASSERT_EQ(held.size(), 1u);
      HandedSale ifMade = held.sale(0);
      ifMade.outcome = HandedSale::kSold;
      const Bytes after = AccountBytes(names[0], 2);
      std::copy(after.begin(), after.end(), ifMade.lotteryHeld.begin());
      const Bytes before = AccountBytes(names[0]);
      if (c.witnessed) held.witness(0, before, ifMade);
      if (c.made) {
        WriteFileBytes("USERDATA.DAT", after);
        WriteFileBytes("TICKETS.DAT", TicketBytes(names[0], 1, 6, 1000, 2, 0, ""));
      }
      if (c.changedSince) WriteFileBytes("USERDATA.DAT", AccountBytes(names[0], 5));
    }  // stops without an answer
    other.reset();
    thread.join();
    EXPECT_EQ(failed, !c.sold);
    EXPECT_EQ(ReadFileBytes("TICKETS.DAT").size(), 57u * static_cast<std::size_t>(c.tickets));
    if (c.sold) {
      EXPECT_EQ(sold, std::optional<bool>(true));
      EXPECT_EQ(Le32At(ReadFileBytes("USERDATA.DAT"), 36), 2) << "spent once";
      EXPECT_EQ(waiter.lottery.timeSpent, 2);
    }
    EXPECT_EQ(Posted(), 0);
  }
}

// The holder killed at each file operation of a hold that makes another node's sale too:
// the waiter, holding the lock next, settles the change left half made and has its ticket
// once, made by that change or by itself; the holder's caller has his or has paid nothing.
TEST(SaleHandOver, AHolderKilledAtEveryOperationLosesNothing) {
  bool ranWhole = false;
  for (int operations = 1; operations < 200 && !ranWhole; ++operations) {
    SCOPED_TRACE("killed at operation " + std::to_string(operations));
    TemporaryDirectory directory;
    if (HandOverSlots().empty()) GTEST_SKIP() << "no shared memory";
    const std::vector<std::string> names = WriteNode(2, 10);
    Seller holder(names[0], 0);
    Seller waiter(names[1], 1);
    FaultyDirectory faulty;
    auto bankDoor = std::make_unique<LockHolder>("DEPOSIT.DAT", 0, 151);
    bool killed = false;
    std::thread holding([&] {
      try {
        holder.sell();
      } catch (const ProcessKilled&) {
        killed = true;
      }
    });
    while (LockHolder("GAMEDATA.DAT", kGameLockByte, 1).held()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool waiterSold = false;
    std::thread waiting([&] { waiterSold = waiter.sell(); });
    ASSERT_TRUE(AwaitPosted(1));
    faulty.failAfter(operations, FileFault::kKill);
    bankDoor.reset();
    holding.join();
    waiting.join();
    ranWhole = faulty.pending();
    EXPECT_EQ(killed, !ranWhole);

    EXPECT_TRUE(waiterSold);
    const Bytes tickets = ReadFileBytes("TICKETS.DAT");
    const Bytes banks = ReadFileBytes("DEPOSIT.DAT");
    const Bytes accounts = ReadFileBytes("USERDATA.DAT");
    ASSERT_EQ(tickets.size() % 57, 0u);
    std::vector<int> ticketsOf(2, 0);
    std::vector<int32_t> numbers;
    for (std::size_t at = 0; at < tickets.size(); at += 57) {
      for (int i = 0; i < 2; ++i) ticketsOf[i] += Bytes(tickets.begin() + at, tickets.begin() + at + 36) == Counted(35, names[i]);
      numbers.push_back(Le32At(tickets, at + 39));
    }
    EXPECT_EQ(ticketsOf[1], 1);
    EXPECT_LE(ticketsOf[0], 1);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(names[i]);
      EXPECT_EQ(Le32At(banks, 151 * i + 40), 10 - 2 * ticketsOf[i]);
      EXPECT_EQ(Le32At(accounts, 60 * i + 36), 2 * ticketsOf[i]);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<int32_t> expected;
    for (int32_t n = 0; n < static_cast<int32_t>(numbers.size()); ++n) expected.push_back(1000 + n);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"),
              CounterBytes(static_cast<int32_t>(numbers.size()), 0, 1000 + static_cast<int32_t>(numbers.size()), 1000));
    EXPECT_EQ(waiter.ticket.raffleNumber >= 1000, true);
    EXPECT_EQ(Posted(), 0);
  }
  EXPECT_TRUE(ranWhole) << "a hold of more than 200 file operations";
}

}  // namespace
