// Whole runs of the program with one file operation failing: every operation in turn fails
// with a write error, and every write that grows a file in turn stops half-way on a full
// disk. After each run, and after the clean run that follows it, every file holds whole
// records, the caller's minutes and KBytes are neither made nor lost beyond the one window
// each road leaves open (named at its case), and the exit code is the error's.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "fakes/fake_platform.h"
#include "fakes/faulty_directory.h"
#include "fakes/record_bytes.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "session/program_run.h"

namespace {

using Node = std::map<std::string, Bytes>;

Node NodeFiles() {
  Node files;
  for (const auto& entry : std::filesystem::directory_iterator(InTestDirectory(".")))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().filename().string());
  return files;
}

const Bytes& FileOf(const Node& node, const std::string& name) {
  static const Bytes kNone;
  const auto found = node.find(name);
  return found == node.end() ? kNone : found->second;
}

int32_t Int32At(const Bytes& bytes, std::size_t offset) {
  if (offset + 4 > bytes.size()) {
    ADD_FAILURE() << "no field at " << offset;
    return 0;
  }
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[offset + i];
  return static_cast<int32_t>(value);
}

std::string CountedAt(const Bytes& bytes, std::size_t offset) {
  if (offset >= bytes.size() || offset + 1 + bytes[offset] > bytes.size()) return "";
  return std::string(bytes.begin() + offset + 1, bytes.begin() + offset + 1 + bytes[offset]);
}

Bytes Record(const Bytes& file, std::size_t size, std::size_t index) {
  return Bytes(file.begin() + size * index, file.begin() + size * (index + 1));
}

// Every file the door keeps holds whole records, each text file whole lines; nothing else
// lies in the node but the purge's scratch copy, itself whole.
void ExpectWholeRecords(const Node& node) {
  const std::map<std::string, std::size_t> recordSizes = {
      {"TICKETS.DAT", 57}, {"TEMPDEL!.DAT", 57}, {"USERDATA.DAT", 60}, {"DEPOSIT.DAT", 151}, {"BANKBOOK.DAT", 121},
      {"DEPOSIT.SEC", 61}, {"DEPOSIT.CFG", 304}, {"ZGAME.CFG", 118},  {"DORINFO1.DEF", 0},
      // The bulletin is replaced whole by a rename; its own tests show that.
      {"DRAW.ANS", 0},     {"DRAW.TXT", 0},      {"DRAWANS!.TMP", 0},   {"DRAWTXT!.TMP", 0},
      // So is the draw's night record, whose own tests decode it.
      {"NIGHT.DAT", 0},    {"NIGHT!.TMP", 0},
      // A change of money a failed run left for the next to complete or undo.
      {"ZGINTENT.DAT", 0}};
  for (const auto& [name, bytes] : node) {
    if (name == "GAMEDATA.DAT") {
      EXPECT_EQ(bytes.size(), 16u) << name;
    } else if (name == "WINNERS.LOG" || name == "ZGAME.LOG") {
      EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << name << " ends in a cut line";
    } else if (const auto size = recordSizes.find(name); size != recordSizes.end()) {
      if (size->second > 0) {
        EXPECT_EQ(bytes.size() % size->second, 0u) << name << " holds a fragment";
      }
    } else {
      ADD_FAILURE() << "unexpected file " << name;
    }
  }
}

// The lottery account of `name` in USERDATA.DAT; fails when there is not exactly one.
Bytes LotteryAccountOf(const Node& node, std::string_view name) {
  const Bytes& file = FileOf(node, "USERDATA.DAT");
  Bytes found;
  int count = 0;
  for (std::size_t i = 0; i < file.size() / 60; ++i) {
    if (CountedAt(file, 60 * i) != name) continue;
    found = Record(file, 60, i);
    ++count;
  }
  EXPECT_EQ(count, 1) << "lottery accounts of " << name;
  return found.empty() ? Bytes(60, 0) : found;
}

struct Money {
  int32_t minutes;
  int32_t kbytes;
};

// John Doe is the second bank account.
Money Bank(const Node& node) {
  const Bytes& file = FileOf(node, "DEPOSIT.DAT");
  return {Int32At(file, 151 + 40), Int32At(file, 151 + 44)};
}

Money LotteryBalance(const Node& node) {
  const Bytes account = LotteryAccountOf(node, "John Doe");
  return {Int32At(account, 52), Int32At(account, 56)};
}

const Bytes kStrangerBank = BankBytes("Jane Roe", 7, 70, 0x33);
const Bytes kStrangerAccount = AccountBytes("Jane Roe", 1, 2, 3, 4, 5, 6);

// Daily Pick 3 sells at 5 minutes and 50 KBytes and pays 100 and 1000; the Weekly Raffle,
// drawn on Thursdays (the fake clock's day), sells at 3 and 30 with 7 and 70 on top of the pot.
Bytes Configuration() {
  Bytes schedule = {3, 9, 3, 9, 4, 9};
  return Cat({schedule, Le32(5), Le32(50), Le32(100), Le32(1000), Bytes(16 * 4, 0), Le32(3), Le32(30), Le32(7),
              Le32(70), Bytes(16, 0)});
}

void WriteNode(const Bytes& accounts) {
  const std::string drop =
      "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nSpringfield\r\n1\r\n20\r\n60\r\n";
  WriteFileBytes("DORINFO1.DEF", Bytes(drop.begin(), drop.end()));
  WriteFileBytes("ZGAME.CFG", Configuration());
  WriteFileBytes("DEPOSIT.DAT", Cat({kStrangerBank, BankBytes("John Doe", 100, 1000, 0x44)}));
  WriteFileBytes("DEPOSIT.SEC", LimitBytes(20, 500, 5000));
  WriteFileBytes("DEPOSIT.CFG", Bytes(304, 0x55));
  if (!accounts.empty()) WriteFileBytes("USERDATA.DAT", accounts);
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
  WriteFileBytes("TICKETS.DAT", {});
}

struct Road {
  const char* what;
  const char* argument;
  std::function<void()> setUp;
  std::function<void(FakePlatform&)> script;
  // Holds after any fault and after the clean run that follows one.
  std::function<void(const Node&)> checkMoney;
  // The files after a run that no fault reached.
  std::function<void(const Node&)> checkCompleted;
  // A run that ends with a file it writes for others only (the draw's bulletin), whose
  // failure is reported and never changes the outcome.
  bool shrugsOffItsLastFiles = false;
};

// A purchase: the debit, the counters, the ticket and the spent totals are one change, so
// every error and every kill leaves the price with the bank or in a ticket counted in the
// spent totals; no window.
Road Purchase() {
  return {"a purchase", "", [] { WriteNode(AccountBytes("John Doe")); },
          [](FakePlatform& fake) { fake.line.type("pad123y\r-q"); },
          [](const Node& node) {
            const Bytes& tickets = FileOf(node, "TICKETS.DAT");
            const auto sold = static_cast<int32_t>(tickets.size() / 57);
            for (int32_t i = 0; i < sold; ++i)
              EXPECT_EQ(Record(tickets, 57, i), TicketBytes("John Doe", 1, 1, 0, 5, 50, "123"));
            EXPECT_EQ(Bank(node).minutes + 5 * sold, 100);
            EXPECT_EQ(Bank(node).kbytes + 50 * sold, 1000);
            const Bytes account = LotteryAccountOf(node, "John Doe");
            EXPECT_EQ(Int32At(account, 36), 5 * sold) << "minutes spent";
            EXPECT_EQ(Int32At(account, 44), 50 * sold) << "KBytes spent";
            EXPECT_EQ(Record(FileOf(node, "DEPOSIT.DAT"), 151, 0), kStrangerBank);
          },
          [](const Node& node) {
            EXPECT_EQ(FileOf(node, "TICKETS.DAT"), TicketBytes("John Doe", 1, 1, 0, 5, 50, "123"));
            EXPECT_EQ(LotteryAccountOf(node, "John Doe"), AccountBytes("John Doe", 5, 0, 50, 0, 0, 0));
          }};
}

// A review that credits a prize: the ticket's mark and the account's credit are one change,
// so a prize is paid exactly when its ticket is marked; no window.
Road Review() {
  const Bytes tickets = Cat({TicketBytes("John Doe", 4, 1, 0, 5, 50, "123"), TicketBytes("John Doe", 2, 1, 0, 5, 50, "999")});
  return {"a review with credit", "",
          [tickets] {
            WriteNode(AccountBytes("John Doe", 10, 0, 100, 0, 0, 0));
            WriteFileBytes("TICKETS.DAT", tickets);
          },
          [](FakePlatform& fake) { fake.line.type("r\rq"); },
          [](const Node& node) {
            const Bytes& onDisk = FileOf(node, "TICKETS.DAT");
            ASSERT_EQ(onDisk.size(), 2u * 57);
            const uint8_t winner = onDisk[37];
            EXPECT_TRUE(winner == 4 || winner == 5) << int{winner};
            EXPECT_TRUE(onDisk[57 + 37] == 2 || onDisk[57 + 37] == 3) << int{onDisk[57 + 37]};
            const Bytes account = LotteryAccountOf(node, "John Doe");
            const bool paid = account == AccountBytes("John Doe", 10, 100, 100, 1000, 100, 1000);
            EXPECT_TRUE(paid || account == AccountBytes("John Doe", 10, 0, 100, 0, 0, 0));
            EXPECT_EQ(paid, winner == 5) << "a prize paid without its mark, or marked and not paid";
            EXPECT_EQ(Bank(node).minutes, 100);
          },
          [](const Node& node) {
            EXPECT_EQ(FileOf(node, "TICKETS.DAT")[37], 5);
            EXPECT_EQ(FileOf(node, "TICKETS.DAT")[57 + 37], 3);
            EXPECT_EQ(LotteryBalance(node).minutes, 100);
            EXPECT_EQ(LotteryBalance(node).kbytes, 1000);
          }};
}

// What the bankbook says came in from the lottery, in minutes and in KBytes.
Money Booked(const Node& node) {
  Money booked{0, 0};
  const Bytes& book = FileOf(node, "BANKBOOK.DAT");
  for (std::size_t i = 0; i < book.size() / 121; ++i) {
    const std::string text = CountedAt(book, 121 * i + 45);
    const std::size_t at = text.find("Transfer In ");
    if (at == std::string::npos) continue;
    const int32_t amount = std::stoi(text.substr(at + 12));
    (text.find("minute(s)", at) != std::string::npos ? booked.minutes : booked.kbytes) += amount;
  }
  return booked;
}

// A transfer of 10 minutes and 20 KBytes: the lottery debit, the bank credit and the
// bankbook entry are one change, so what left the lottery is in the bank and in the
// bankbook; no window.
Road Transfer() {
  return {"a transfer", "", [] { WriteNode(AccountBytes("John Doe", 0, 40, 0, 50, 40, 50)); },
          [](FakePlatform& fake) { fake.line.type("t10\r\r20\r\rq"); },
          [](const Node& node) {
            const Money bank = Bank(node);
            const Money lottery = LotteryBalance(node);
            const int32_t lostMinutes = (40 - lottery.minutes) - (bank.minutes - 100);
            const int32_t lostKbytes = (50 - lottery.kbytes) - (bank.kbytes - 1000);
            EXPECT_EQ(lostMinutes, 0);
            EXPECT_EQ(lostKbytes, 0);
            EXPECT_EQ(Booked(node).minutes, bank.minutes - 100);
            EXPECT_EQ(Booked(node).kbytes, bank.kbytes - 1000);
            EXPECT_EQ(Record(FileOf(node, "DEPOSIT.DAT"), 151, 0), kStrangerBank);
          },
          [](const Node& node) {
            EXPECT_EQ(Bank(node).minutes, 110);
            EXPECT_EQ(Bank(node).kbytes, 1020);
            EXPECT_EQ(LotteryBalance(node).minutes, 30);
            EXPECT_EQ(LotteryBalance(node).kbytes, 30);
            EXPECT_EQ(Booked(node).minutes, 10);
            EXPECT_EQ(Booked(node).kbytes, 20);
            EXPECT_EQ(FileOf(node, "BANKBOOK.DAT").size(), 6u * 121);
          }};
}

// A new caller's lottery account, appended after a stranger's or as a new file: it is there
// whole, once, with nothing in it, or not at all; no window.
Road NewAccount(const char* what, const Bytes& before) {
  return {what, "", [before] { WriteNode(before); }, [](FakePlatform& fake) { fake.line.type("q"); },
          [before](const Node& node) {
            const Bytes& accounts = FileOf(node, "USERDATA.DAT");
            EXPECT_TRUE(accounts == before || accounts == Cat({before, AccountBytes("John Doe")}));
            EXPECT_EQ(Bank(node).minutes, 100);
            EXPECT_EQ(Bank(node).kbytes, 1000);
          },
          [before](const Node& node) {
            EXPECT_EQ(FileOf(node, "USERDATA.DAT"), Cat({before, AccountBytes("John Doe")}));
          }};
}

// Tonight's draw: Daily Pick 3 "123" and the Weekly Raffle's only number 1000 win. Ann and
// Bob play Pick 3, John Doe holds the raffle ticket, Gone's credited ticket is purged. The
// purge replaces TICKETS.DAT in one rename; each winner is logged before its ticket is
// settled and the period's counters start again last. A failure after a winner's log line
// and before its ticket is written leaves it waiting; the next run finishes that night with
// the same numbers and cuts the log back first, so no winner is logged twice, and a settled
// winner never lacks its line.
Road DrawRun() {
  const Bytes ann = TicketBytes("Ann", 1, 1, 0, 5, 50, "123");
  const Bytes gone = TicketBytes("Gone", 5, 1, 0, 5, 50, "123");
  const Bytes bob = TicketBytes("Bob", 1, 1, 0, 5, 50, "999");
  const Bytes john = TicketBytes("John Doe", 1, 6, 1000, 3, 30, "");
  struct Live {
    Bytes waiting;
    Bytes settled;
    const char* logged;  // null for a loser
  };
  const std::vector<Live> live = {
      {ann, TicketBytes("Ann", 4, 1, 0, 5, 50, "123"), "WINNER : Ann: "},
      {bob, TicketBytes("Bob", 2, 1, 0, 5, 50, "999"), nullptr},
      {john, TicketBytes("John Doe", 4, 6, 1000, 10, 100, ""), "WINNER : John Doe: "},
  };
  return {"a draw run", "/P",
          [=] {
            WriteNode(AccountBytes("John Doe", 3, 0, 30, 0, 0, 0));
            WriteFileBytes("TICKETS.DAT", Cat({ann, gone, bob, john}));
            WriteFileBytes("GAMEDATA.DAT", CounterBytes(1, 0, 1001, 1000));
          },
          [](FakePlatform& fake) {
            fake.random.script({0, 1, 2, 3});
            fake.random.script(std::vector<uint32_t>(16, 0));
          },
          [=](const Node& node) {
            const Bytes& tickets = FileOf(node, "TICKETS.DAT");
            const Bytes& logBytes = FileOf(node, "WINNERS.LOG");
            const std::string log(logBytes.begin(), logBytes.end());
            const bool unpurged = tickets == Cat({ann, gone, bob, john});
            ASSERT_TRUE(unpurged || tickets.size() == 3u * 57) << "a ticket lost or gained";
            for (std::size_t i = 0; !unpurged && i < live.size(); ++i) {
              const Bytes ticket = Record(tickets, 57, i);
              EXPECT_TRUE(ticket == live[i].waiting || ticket == live[i].settled) << "ticket " << i;
              if (ticket == live[i].settled && live[i].logged != nullptr) {
                EXPECT_NE(log.find(live[i].logged), std::string::npos) << "a settled winner without its line";
              }
            }
            for (const Live& one : live) {
              if (one.logged != nullptr) {
                EXPECT_EQ(log.find(one.logged), log.rfind(one.logged)) << "logged twice";
              }
            }
            const Bytes& counters = FileOf(node, "GAMEDATA.DAT");
            EXPECT_TRUE(counters == CounterBytes(1, 0, 1001, 1000) || counters == CounterBytes(0, 0, 1000, 1000));
            if (counters == CounterBytes(0, 0, 1000, 1000)) {
              EXPECT_EQ(Record(tickets, 57, 2), live[2].settled) << "the pot's period ended before it was paid";
            }
          },
          [=](const Node& node) {
            EXPECT_EQ(FileOf(node, "TICKETS.DAT"), Cat({live[0].settled, live[1].settled, live[2].settled}));
            EXPECT_EQ(FileOf(node, "GAMEDATA.DAT"), CounterBytes(0, 0, 1000, 1000));
          },
          /*shrugsOffItsLastFiles=*/true};
}

constexpr int kKilled = -9;

// One run of the program in a node the road has set up; the fault armed for it, if any.
int RunOnce(const Road& road, FaultyDirectory& faults, int faultAt, FileFault fault, bool& fired) {
  FakePlatform fake;
  road.script(fake);
  faults.failAfter(faultAt, fault);
  int code = kKilled;
  try {
    code = RunToExitCode(fake.platform, ParseCommandLine({road.argument}));
  } catch (const ProcessKilled&) {
  }
  fired = faultAt > 0 && !faults.pending();
  faults.failAfter(0);
  return code;
}

// Every failed write leaves whole records, and the money where the order of writes puts it.
TEST(FileFaults, EveryFailedWrite) {
  const Road roads[] = {Purchase(),
                        Review(),
                        Transfer(),
                        NewAccount("a new account after another", kStrangerAccount),
                        NewAccount("the node's first account", {}),
                        DrawRun()};
  for (const Road& road : roads) {
    for (const FileFault fault : {FileFault::kError, FileFault::kShortWrite}) {
      for (int faultAt = 1;; ++faultAt) {
        ASSERT_LT(faultAt, 1000) << road.what << ": the run never got past its faults";
        SCOPED_TRACE(std::string(road.what) + (fault == FileFault::kError ? ", error at file operation "
                                                                          : ", disk full in growing write ") +
                     std::to_string(faultAt));
        TemporaryDirectory node;
        FaultyDirectory faults;
        road.setUp();
        bool fired = false;
        const int code = RunOnce(road, faults, faultAt, fault, fired);
        const Node after = NodeFiles();
        ExpectWholeRecords(after);
        if (!fired) {
          EXPECT_EQ(code, exit_code::kNormal);
          road.checkMoney(after);
          road.checkCompleted(after);
          break;
        }
        if (road.shrugsOffItsLastFiles && code == exit_code::kNormal) {
          road.checkCompleted(after);  // the fault hit the bulletin, after every lottery file
        } else {
          EXPECT_EQ(code, dos_error::kWriteError);
        }
        road.checkMoney(after);

        // The next run finds every file usable and keeps the balance.
        EXPECT_EQ(RunOnce(road, faults, 0, fault, fired), exit_code::kNormal);
        const Node next = NodeFiles();
        ExpectWholeRecords(next);
        road.checkMoney(next);
      }
    }
  }
}

// A run killed at any file operation of a sale, a prize credit or a transfer: the next run
// completes or undoes the change before anything else, and the money balances exactly.
TEST(FileFaults, EveryKill) {
  for (const Road& road : {Purchase(), Review(), Transfer()}) {
    for (int killAt = 1;; ++killAt) {
      ASSERT_LT(killAt, 1000) << road.what << ": the run never got past its kills";
      SCOPED_TRACE(std::string(road.what) + ", killed at file operation " + std::to_string(killAt));
      TemporaryDirectory node;
      FaultyDirectory faults;
      road.setUp();
      bool fired = false;
      const int code = RunOnce(road, faults, killAt, FileFault::kKill, fired);
      ExpectWholeRecords(NodeFiles());
      if (!fired) {
        EXPECT_EQ(code, exit_code::kNormal);
        road.checkMoney(NodeFiles());
        road.checkCompleted(NodeFiles());
        break;
      }
      EXPECT_EQ(code, kKilled);
      EXPECT_EQ(RunOnce(road, faults, 0, FileFault::kKill, fired), exit_code::kNormal);
      const Node next = NodeFiles();
      ExpectWholeRecords(next);
      EXPECT_TRUE(next.count("ZGINTENT.DAT") == 0 || NoChangeUnderWay(next.at("ZGINTENT.DAT")));
      road.checkMoney(next);
    }
  }
}

}  // namespace
