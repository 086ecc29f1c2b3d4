// Eight nodes on one door directory, each caller buying every kind of ticket as fast as the
// door answers, while draw runs start in the middle. Afterwards the files must agree with
// what was sold: no ticket lost or doubled, raffle numbers unique and in sequence, counters,
// bank balances and lottery accounts exact. The same run with the test build whose locks
// hold nothing shows that these checks find the faults the locks prevent.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "e2e/node_bytes.h"

namespace {

LineOptions Build(const std::string& binary) {
  LineOptions options;
  options.binary = binary;
  return options;
}

constexpr int kNodes = 8;
constexpr int kRounds = 12;  // each a Pick 3, a Super JackPOT and a ticket of each raffle
constexpr int kDrawPairs = 2;
constexpr int kDrawRuns = 2 * kDrawPairs;
// Tickets of a caller of earlier days, drawn and lost: every purge copies them and every
// draw reads them, so the draw runs last long enough for sales to fall inside them.
constexpr int kOldTickets = 50000;
const std::string kOldCaller = "Old Caller";
constexpr int32_t kStartMinutes = 100000;
constexpr int32_t kStartKbytes = 1000000;
// Prices by game kind (1 daily Pick 3, 4 weekly Super JackPOT, 6 weekly raffle, 7 monthly raffle).
const std::map<int, int32_t> kMinutePrice{{1, 1}, {4, 2}, {6, 3}, {7, 4}};
constexpr int32_t kRoundMinutes = 1 + 2 + 3 + 4;
constexpr int32_t kKbPerMinute = 10;  // every KByte price is ten times the minutes
const char* const kRound[] = {"ad123y", "bw12345y", "cw", "cm"};

std::string CallerName(int node) { return "Caller " + std::string(1, static_cast<char>('A' + node - 1)); }

// Tonight draws the daily Pick 3, the weekly Super JackPOT and the weekly raffle, and the
// monthly raffle where today's date can be a draw date.
std::string ConfigTonight(const Today& today) {
  const char weekday = static_cast<char>(today.weekday);
  const char date = static_cast<char>(today.day <= 28 ? today.day : 1);
  std::string config{weekday, date, weekday, date, weekday, date};
  for (int kind = 1; kind <= 7; ++kind) {
    const int32_t minutes = kMinutePrice.count(kind) ? kMinutePrice.at(kind) : 0;
    config += Price(minutes, minutes * kKbPerMinute, 50, 500);
  }
  return config;
}

std::string Door32(int node) {
  const std::string name = CallerName(node);
  return "2\r\n7\r\n38400\r\nStress BBS\r\n" + std::to_string(node) + "\r\n" + name + "\r\n" + name +
         "\r\n20\r\n600\r\n1\r\n" + std::to_string(node) + "\r\n";
}

void WriteDoorDirectory(const NodeDirectory& door, const Today& today) {
  door.write("ZGAME.CFG", ConfigTonight(today));
  std::string bank;
  for (int node = 1; node <= kNodes; ++node) bank += BankRecord(CallerName(node), kStartMinutes, kStartKbytes, '\x44');
  door.write("DEPOSIT.DAT", bank);
  door.write("DEPOSIT.SEC", LimitRecord(20, 2000000000, 2000000000, '\0'));
  door.write("DEPOSIT.CFG", std::string(304, '\x55'));
  std::string old;
  for (int i = 0; i < kOldTickets; ++i) old += TicketBytes(kOldCaller, 2, 1, 0, 1, 10, "999");
  door.write("TICKETS.DAT", old);
}

int32_t Le32At(const std::string& bytes, std::size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                              static_cast<uint8_t>(bytes[at + 2]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

std::string CountedAt(const std::string& bytes, std::size_t at) {
  return bytes.substr(at + 1, static_cast<uint8_t>(bytes[at]));
}

// One caller on his node, answering each prompt as it arrives.
class Buyer {
 public:
  Buyer(const std::string& binary, const NodeDirectory& door, const NodeDirectory& bbs, int node)
      : connection_(bbs.path(),
                    {"--dir", door.path(), "--node", std::to_string(node), "--dropfile",
                     "node" + std::to_string(node) + "/DOOR32.SYS"},
                    Build(binary)) {}

  void serve() {
    connection_.receive(0);
    const std::string& received = connection_.received();
    while (true) {
      if (!started_) {
        const size_t at = received.find("Select:", seen_);
        if (at == std::string::npos) return;
        seen_ = at + 7;
        started_ = true;
        connection_.send(std::string("p") + kRound[0]);
        continue;
      }
      const size_t at = received.find("Ticket Sold.", seen_);
      if (at == std::string::npos) return;
      seen_ = at + 12;
      ++sold_;
      connection_.send(sold_ < 4 * kRounds ? std::string("\r") + kRound[sold_ % 4] : std::string("\r-q"));
    }
  }
  bool finished() const { return !connection_.lineOpen(); }
  int sold() const { return sold_; }
  int exitCode() { return connection_.wait(); }
  std::string errors() const { return connection_.errors(); }

 private:
  CallerConnection connection_;
  size_t seen_ = 0;
  bool started_ = false;
  int sold_ = 0;
};

struct Ticket {
  std::string owner;
  int state;
  int kind;
  int32_t number;
};

std::vector<Ticket> ReadTickets(const std::string& bytes, std::vector<std::string>& faults) {
  if (bytes.size() % 57 != 0) faults.push_back("TICKETS.DAT is " + std::to_string(bytes.size()) + " bytes");
  std::vector<Ticket> tickets;
  for (std::size_t at = 0; at + 57 <= bytes.size(); at += 57)
    tickets.push_back({CountedAt(bytes, at), bytes[at + 37], bytes[at + 38], Le32At(bytes, at + 39)});
  return tickets;
}

// A raffle's numbers in file order: consecutive from 1000, starting again at 1000 only where
// a draw of it began a new period. Each closed period was drawn whole: every ticket in it
// evaluated and exactly one of them the winner. Returns the open period's length, which
// the counters hold.
int32_t CheckRaffle(const std::vector<Ticket>& tickets, int kind, bool drawnTonight, std::vector<std::string>& faults) {
  const std::string name = kind == 6 ? "weekly raffle" : "monthly raffle";
  int32_t expected = 1000;
  int winners = 0;
  int pending = 0;
  int periods = 0;
  for (const Ticket& ticket : tickets) {
    if (ticket.kind != kind) continue;
    if (ticket.number == 1000 && expected != 1000 && drawnTonight) {
      if (winners != 1) faults.push_back(name + " period " + std::to_string(periods) + " has " +
                                         std::to_string(winners) + " winners");
      if (pending != 0) faults.push_back(name + " period " + std::to_string(periods) + " closed with " +
                                         std::to_string(pending) + " tickets not drawn");
      ++periods;
      expected = 1000;
      winners = 0;
      pending = 0;
    }
    if (ticket.number != expected) {
      faults.push_back(name + " ticket " + std::to_string(ticket.number) + " where " + std::to_string(expected) +
                       " was next");
      expected = ticket.number;
    }
    ++expected;
    if (ticket.state == 4) ++winners;
    if (ticket.state == 1) ++pending;
  }
  if (periods > kDrawRuns) faults.push_back(name + " began " + std::to_string(periods) + " new periods");
  return expected - 1000;
}

// Everything the files must say after the run; empty when they agree.
std::vector<std::string> StressFaults(const std::string& binary, const Today& today) {
  NodeDirectory door;
  NodeDirectory bbs;
  WriteDoorDirectory(door, today);
  for (int node = 1; node <= kNodes; ++node) {
    std::filesystem::create_directory(bbs.file("node" + std::to_string(node)));
    bbs.write("node" + std::to_string(node) + "/DOOR32.SYS", Door32(node));
  }

  std::vector<std::unique_ptr<Buyer>> buyers;
  for (int node = 1; node <= kNodes; ++node) buyers.push_back(std::make_unique<Buyer>(binary, door, bbs, node));
  std::vector<std::unique_ptr<CallerConnection>> draws;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < until) {
    int sold = 0;
    bool allFinished = true;
    for (auto& buyer : buyers) {
      buyer->serve();
      sold += buyer->sold();
      allFinished = allFinished && buyer->finished();
    }
    for (auto& draw : draws) draw->receive(0);
    // Two draw runs started at once each time another share of the tickets is sold, as two
    // schedulers might; they overlap each other and the sales.
    const int pairs = static_cast<int>(draws.size()) / 2;
    if (pairs < kDrawPairs && sold >= (pairs + 1) * kNodes * 4 * kRounds / (kDrawPairs + 1))
      for (int i = 0; i < 2; ++i)
        draws.push_back(std::make_unique<CallerConnection>(
            bbs.path(), std::vector<std::string>{"--dir", door.path(), "/P"}, Build(binary)));
    if (allFinished) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  std::vector<std::string> faults;
  for (int node = 1; node <= kNodes; ++node) {
    Buyer& buyer = *buyers[node - 1];
    const int code = buyer.exitCode();
    if (code != 0 || buyer.sold() != 4 * kRounds)
      faults.push_back(CallerName(node) + " sold " + std::to_string(buyer.sold()) + " tickets, exit code " +
                       std::to_string(code) + " " + buyer.errors());
  }
  if (static_cast<int>(draws.size()) != kDrawRuns) faults.push_back(std::to_string(draws.size()) + " draw runs started");
  for (auto& draw : draws)
    if (const int code = draw->wait(); code != 0) faults.push_back("a draw run ended with " + std::to_string(code) + " " + draw->errors());

  // No review ran, so the purges kept every ticket sold: each is there once, whatever its state.
  const std::vector<Ticket> tickets = ReadTickets(door.read("TICKETS.DAT"), faults);
  std::map<std::string, std::map<int, int>> held;
  int winning = 0;
  for (const Ticket& ticket : tickets) {
    ++held[ticket.owner][ticket.kind];
    if (ticket.state == 4) ++winning;
  }
  for (int node = 1; node <= kNodes; ++node)
    for (const auto& [kind, price] : kMinutePrice)
      if (held[CallerName(node)][kind] != kRounds)
        faults.push_back(CallerName(node) + " holds " + std::to_string(held[CallerName(node)][kind]) +
                         " tickets of kind " + std::to_string(kind));
  if (held[kOldCaller][1] != kOldTickets) faults.push_back(kOldCaller + " holds " + std::to_string(held[kOldCaller][1]) + " tickets");
  if (held.size() != kNodes + 1) faults.push_back(std::to_string(held.size()) + " ticket owners");

  const int32_t weeklyOpen = CheckRaffle(tickets, 6, true, faults);
  const int32_t monthlyOpen = CheckRaffle(tickets, 7, today.day <= 28, faults);
  const std::string counters = door.read("GAMEDATA.DAT");
  if (counters != Le32(weeklyOpen) + Le32(monthlyOpen) + Le32(1000 + weeklyOpen) + Le32(1000 + monthlyOpen))
    faults.push_back("GAMEDATA.DAT does not count the open raffle periods (" + std::to_string(weeklyOpen) + ", " +
                     std::to_string(monthlyOpen) + ")");

  int logged = 0;
  const std::string log = door.read("WINNERS.LOG");
  for (size_t at = log.find(": WINNER : "); at != std::string::npos; at = log.find(": WINNER : ", at + 1)) ++logged;
  if (logged != winning)
    faults.push_back(std::to_string(winning) + " winning tickets, " + std::to_string(logged) + " WINNERS.LOG lines");

  std::string bank;
  std::string accounts;
  for (int node = 1; node <= kNodes; ++node) {
    const int32_t spent = kRounds * kRoundMinutes;
    bank += BankRecord(CallerName(node), kStartMinutes - spent, kStartKbytes - spent * kKbPerMinute, '\x44');
    accounts += Counted(35, CallerName(node)) + Le32(spent) + Le32(0) + Le32(spent * kKbPerMinute) + std::string(12, '\0');
  }
  if (door.read("DEPOSIT.DAT") != bank) faults.push_back("DEPOSIT.DAT balances are not the start less the prices");
  // Each caller's account once, in whichever order the nodes first bound them.
  const std::string userdata = door.read("USERDATA.DAT");
  if (userdata.size() != accounts.size()) faults.push_back("USERDATA.DAT is " + std::to_string(userdata.size()) + " bytes");
  for (std::size_t at = 0; at + 60 <= userdata.size(); at += 60) {
    const std::string record = userdata.substr(at, 60);
    if (accounts.find(record) == std::string::npos || accounts.find(record) % 60 != 0)
      faults.push_back("USERDATA.DAT record of " + CountedAt(record, 0) + " is not what the sales spent");
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  return all;
}

TEST(EightNodes, BuyingWhileDrawsRunLoseAndDoubleNothing) {
  const Today today = LocalToday();
  const std::vector<std::string> faults = StressFaults(ZGAME_BINARY, today);
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Without the locks the same run goes wrong somewhere (a ticket lost by a purge, a raffle
// number given twice, a counter off); which fault, and in which run, is chance, so a few
// runs are allowed for the first one.
TEST(EightNodes, WithoutTheLocksTheChecksFindAFault) {
  const Today today = LocalToday();
  std::vector<std::string> faults;
  for (int run = 0; run < 5 && faults.empty(); ++run) faults = StressFaults(ZGAME_UNLOCKED_BINARY, today);
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";
  EXPECT_FALSE(faults.empty());
  std::cout << "faults found without the locks:\n" << Joined(faults);
}

}  // namespace
