// Eight nodes on one door directory, each caller buying every kind of ticket as fast as the
// door answers, half of them reviewing their tickets and moving winnings to the bank after
// each round, while draw runs start in the middle. Afterwards the files must agree with
// what was sold, credited and moved: no ticket lost or doubled, raffle numbers unique and
// in sequence, counters, bank balances and lottery accounts exact. The same run with the
// test build whose locks hold nothing shows that these checks find the faults the locks
// prevent. A third run kills sessions and draw runs at random moments, and the files alone
// must still balance.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/gluster_volume.h"
#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "fakes/record_bytes.h"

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
constexpr int32_t kPrizeMinutes = 50;  // every game's prize
constexpr int32_t kPrizeKbytes = 500;
const std::vector<std::string> kRound{"ad123y", "bw12345y", "cw", "cm"};
// A caller who reviews buys no raffle tickets: the purges drop what his reviews showed, and
// the raffles' numbering is checked on tickets no purge may drop.
const std::vector<std::string> kReviewersRound{"ad123y", "bw12345y"};
constexpr int32_t kReviewersRoundMinutes = 1 + 2;
// Won and not yet credited on an earlier day, in a game no caller buys (the weekly Pick 3).
constexpr int kEarlierWins = 3;
constexpr int kEarlierWinsKind = 2;

bool Reviews(int node) { return node % 2 == 0; }

std::string CallerName(int node) { return "Caller " + std::string(1, static_cast<char>('A' + node - 1)); }

// Tonight draws the daily Pick 3, the weekly Super JackPOT and the weekly raffle, and the
// monthly raffle where today's date can be a draw date.
Bytes ConfigTonight(const Today& today) {
  const auto weekday = static_cast<uint8_t>(today.weekday);
  const auto date = static_cast<uint8_t>(today.day <= 28 ? today.day : 1);
  Bytes config{weekday, date, weekday, date, weekday, date};
  for (int kind = 1; kind <= 7; ++kind) {
    const int32_t minutes = kMinutePrice.count(kind) ? kMinutePrice.at(kind) : 0;
    Append(config, PriceBytes(minutes, minutes * kKbPerMinute, kPrizeMinutes, kPrizeKbytes));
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
  Bytes bank;
  for (int node = 1; node <= kNodes; ++node)
    Append(bank, BankBytes(CallerName(node), kStartMinutes, kStartKbytes, 0x44, 0));
  door.write("DEPOSIT.DAT", bank);
  door.write("DEPOSIT.SEC", LimitBytes(20, 2000000000, 2000000000, 0, 0));
  door.write("DEPOSIT.CFG", Bytes(304, 0x55));
  Bytes old;
  for (int i = 0; i < kOldTickets; ++i) Append(old, TicketBytes(kOldCaller, 2, 1, 0, 1, 10, "999"));
  for (int node = 1; node <= kNodes; ++node)
    for (int i = 0; i < (Reviews(node) ? kEarlierWins : 0); ++i)
      Append(old, TicketBytes(CallerName(node), 4, kEarlierWinsKind, 0, 0, 0, "777"));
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

// One caller on his node, answering each prompt as it arrives. A reviewing caller goes
// back to the menu after each round, reviews his tickets to the end, and moves a minute and
// a KByte to the bank whenever he has them.
class Buyer {
 public:
  // `toSell`: how many tickets this session buys; 0 for a whole day's rounds.
  Buyer(const std::string& binary, const std::string& door, const NodeDirectory& bbs, int node, int toSell = 0)
      : connection_(bbs.path(),
                    {"--dir", door, "--node", std::to_string(node), "--dropfile",
                     "node" + std::to_string(node) + "/DOOR32.SYS"},
                    Build(binary)),
        reviews_(Reviews(node)),
        round_(reviews_ ? kReviewersRound : kRound),
        toSell_(toSell > 0 ? toSell : kRounds * static_cast<int>(round_.size())) {}

  // True when it answered a prompt.
  bool serve() {
    connection_.receive(0);
    bool answered = false;
    while (step()) answered = true;
    return answered;
  }
  bool finished() const { return !connection_.lineOpen(); }
  int sold() const { return sold_; }
  int toSell() const { return toSell_; }
  int pid() const { return connection_.pid(); }
  int32_t movedMinutes() const { return Occurrences("Time has been transferred."); }
  int32_t movedKbytes() const { return Occurrences("KBytes have been transferred."); }
  int exitCode(int timeoutMs = 20000) { return connection_.wait(timeoutMs); }
  std::string errors() const { return connection_.errors(); }

 private:
  enum class Phase { kToBuy, kBuying, kToReview, kReviewing, kToTransfer, kTransferring, kDone };

  // Answers the next prompt if it has arrived.
  bool step() {
    switch (phase_) {
      case Phase::kToBuy:
        return answer({"Select:"}, [this](int) { buyNext("p", Phase::kBuying); });
      case Phase::kBuying:
        return answer({"Ticket Sold."}, [this](int) {
          ++sold_;
          if (sold_ == toSell()) {
            connection_.send("\r-q");
            phase_ = Phase::kDone;
          } else if (reviews_ && sold_ % round_.size() == 0) {
            connection_.send("\r-");
            phase_ = Phase::kToReview;
          } else {
            buyNext("\r", Phase::kBuying);
          }
        });
      case Phase::kToReview:
        return answer({"Select:"}, [this](int) {
          connection_.send("r");
          phase_ = Phase::kReviewing;
        });
      case Phase::kReviewing:
        return answer({"More? [Y,n]: ", "Press ENTER to continue..."}, [this](int which) {
          connection_.send(which == 0 ? "y" : "\r");
          if (which == 1) phase_ = Phase::kToTransfer;
        });
      case Phase::kToTransfer:
        return answer({"Select:"}, [this](int) {
          connection_.send("t");
          phase_ = Phase::kTransferring;
        });
      case Phase::kTransferring:
        return answer({"Enter the number of minutes that you want to transfer: ",
                       "Enter the number of KBytes that you want to transfer: ", "Press ENTER to continue...",
                       "Select:"},
                      [this](int which) {
                        if (which == 3) buyNext("p", Phase::kBuying);
                        else connection_.send(which == 2 ? "\r" : "1\r");
                      });
      case Phase::kDone:
        return false;
    }
    return false;
  }

  // Finds the first of `markers` after the last one found and hands its index to `reply`.
  template <typename Reply>
  bool answer(std::initializer_list<std::string_view> markers, Reply reply) {
    size_t first = std::string::npos;
    int which = -1;
    int index = 0;
    for (std::string_view marker : markers) {
      const size_t at = connection_.received().find(marker, seen_);
      if (at < first) {
        first = at;
        which = index;
        seen_ = at + marker.size();
      }
      ++index;
    }
    if (which < 0) return false;
    reply(which);
    return true;
  }

  void buyNext(const char* lead, Phase phase) {
    connection_.send(lead + round_[sold_ % round_.size()]);
    phase_ = phase;
  }

  int32_t Occurrences(std::string_view text) const {
    int32_t count = 0;
    const std::string& received = connection_.received();
    for (size_t at = received.find(text); at != std::string::npos; at = received.find(text, at + 1)) ++count;
    return count;
  }

  CallerConnection connection_;
  bool reviews_;
  const std::vector<std::string>& round_;
  size_t seen_ = 0;
  Phase phase_ = Phase::kToBuy;
  int sold_ = 0;
  int toSell_;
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
    if (ticket.state == 4 || ticket.state == 5) ++winners;  // a winner may be credited since
    if (ticket.state == 1) ++pending;
  }
  if (periods > kDrawRuns) faults.push_back(name + " began " + std::to_string(periods) + " new periods");
  // A last period with every ticket drawn and its one winner found was closed by a draw
  // after its last sale (the buyers of raffle tickets finished first): nothing is open.
  if (drawnTonight && expected != 1000 && pending == 0 && winners == 1) return 0;
  return expected - 1000;
}

// Where the run happens and what else goes on during it.
struct StressRun {
  // Empty: the door directory is on the local file system. Otherwise the one directory as
  // each mount shows it (several hosts on a network file system): the nodes and the draw
  // runs take turns between the mounts.
  std::vector<std::string> mounts;
  int rounds = kRounds;  // each caller's
  int seconds = 90;  // the whole run's bound
  int exitWaitMs = 20000;  // then each process's, before it is killed
  // Called on every pass with the door directory, the tickets sold and the tickets to sell.
  std::function<void(const std::string& door, int sold, int toSell)> meanwhile;
};

// Everything the files must say after the run; empty when they agree.
std::vector<std::string> StressFaults(const std::string& binary, const Today& today, const StressRun& run = {}) {
  const NodeDirectory door = run.mounts.empty() ? NodeDirectory() : NodeDirectory(run.mounts.front());
  const auto doorSeenBy = [&](int turn) {
    if (run.mounts.empty()) return door.path();
    const std::string& mount = run.mounts[static_cast<std::size_t>(turn) % run.mounts.size()];
    return (std::filesystem::path(mount) / std::filesystem::path(door.path()).filename()).string();
  };
  NodeDirectory bbs;
  WriteDoorDirectory(door, today);
  for (int node = 1; node <= kNodes; ++node) {
    std::filesystem::create_directory(bbs.file("node" + std::to_string(node)));
    bbs.write("node" + std::to_string(node) + "/DOOR32.SYS", Door32(node));
  }

  std::vector<std::unique_ptr<Buyer>> buyers;
  for (int node = 1; node <= kNodes; ++node)
    buyers.push_back(std::make_unique<Buyer>(
        binary, doorSeenBy(node), bbs, node,
        run.rounds * static_cast<int>((Reviews(node) ? kReviewersRound : kRound).size())));
  std::vector<std::unique_ptr<CallerConnection>> draws;
  int toSell = 0;
  for (auto& buyer : buyers) toSell += buyer->toSell();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(run.seconds);
  while (std::chrono::steady_clock::now() < until) {
    int sold = 0;
    bool allFinished = true;
    for (auto& buyer : buyers) {
      buyer->serve();
      sold += buyer->sold();
      allFinished = allFinished && buyer->finished();
    }
    if (run.meanwhile) run.meanwhile(door.path(), sold, toSell);
    for (auto& draw : draws) draw->receive(0);
    // Two draw runs started at once each time another share of the tickets is sold, as two
    // schedulers might; they overlap each other and the sales.
    const int pairs = static_cast<int>(draws.size()) / 2;
    if (pairs < kDrawPairs && sold >= (pairs + 1) * toSell / (kDrawPairs + 1))
      for (int i = 0; i < 2; ++i)
        draws.push_back(std::make_unique<CallerConnection>(
            bbs.path(), std::vector<std::string>{"--dir", doorSeenBy(static_cast<int>(draws.size())), "/P"},
            Build(binary)));
    if (allFinished) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  std::vector<std::string> faults;
  for (int node = 1; node <= kNodes; ++node) {
    Buyer& buyer = *buyers[node - 1];
    const int code = buyer.exitCode(run.exitWaitMs);
    if (code != 0 || buyer.sold() != buyer.toSell())
      faults.push_back(CallerName(node) + " sold " + std::to_string(buyer.sold()) + " tickets, exit code " +
                       std::to_string(code) + " " + buyer.errors());
  }
  if (static_cast<int>(draws.size()) != kDrawRuns) faults.push_back(std::to_string(draws.size()) + " draw runs started");
  for (auto& draw : draws)
    if (const int code = draw->wait(run.exitWaitMs); code != 0) faults.push_back("a draw run ended with " + std::to_string(code) + " " + draw->errors());

  const std::vector<Ticket> tickets = ReadTickets(door.read("TICKETS.DAT"), faults);
  std::map<std::string, std::map<int, int>> held;
  std::map<std::string, std::map<int, int>> inState;
  for (const Ticket& ticket : tickets) {
    ++held[ticket.owner][ticket.kind];
    ++inState[ticket.owner][ticket.state];
  }
  // A review marks what it shows seen or credited, and a later purge drops those: a caller
  // who reviews holds no more than he bought. Every other ticket stays, whatever its state.
  for (int node = 1; node <= kNodes; ++node) {
    const std::string name = CallerName(node);
    for (int kind = 1; kind <= 7; ++kind) {
      const bool bought = kMinutePrice.count(kind) && (!Reviews(node) || kind == 1 || kind == 4);
      const int most = bought ? run.rounds : Reviews(node) && kind == kEarlierWinsKind ? kEarlierWins : 0;
      if (Reviews(node) ? held[name][kind] > most : held[name][kind] != most)
        faults.push_back(name + " holds " + std::to_string(held[name][kind]) + " tickets of kind " +
                         std::to_string(kind));
    }
  }
  if (held[kOldCaller][1] != kOldTickets) faults.push_back(kOldCaller + " holds " + std::to_string(held[kOldCaller][1]) + " tickets");
  // A reviewing caller never reviews his last round, so he holds tickets too.
  if (held.size() != kNodes + 1) faults.push_back(std::to_string(held.size()) + " ticket owners");

  const int32_t weeklyOpen = CheckRaffle(tickets, 6, true, faults);
  const int32_t monthlyOpen = CheckRaffle(tickets, 7, today.day <= 28, faults);
  const Bytes counters = door.readBytes("GAMEDATA.DAT");
  if (counters != CounterBytes(weeklyOpen, monthlyOpen, 1000 + weeklyOpen, 1000 + monthlyOpen))
    faults.push_back("GAMEDATA.DAT does not count the open raffle periods (" + std::to_string(weeklyOpen) + ", " +
                     std::to_string(monthlyOpen) + "): it holds " +
                     (counters.size() == 16 ? std::to_string(Le32At(Text(counters), 0)) + ", " +
                                                  std::to_string(Le32At(Text(counters), 4)) + ", " +
                                                  std::to_string(Le32At(Text(counters), 8)) + ", " +
                                                  std::to_string(Le32At(Text(counters), 12))
                                            : std::to_string(counters.size()) + " bytes"));

  // Every winner a draw found is logged once, and stays won until his review credits it.
  const std::string log = door.read("WINNERS.LOG");
  const auto logged = [&log](const std::string& owner) {
    int count = 0;
    const std::string line = ": WINNER : " + owner + ": ";
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  };
  int loggedOwners = 0;
  for (int node = 1; node <= kNodes; ++node) loggedOwners += logged(CallerName(node));
  loggedOwners += logged(kOldCaller);
  int lines = 0;
  for (size_t at = log.find(": WINNER : "); at != std::string::npos; at = log.find(": WINNER : ", at + 1)) ++lines;
  if (lines != loggedOwners) faults.push_back(std::to_string(lines - loggedOwners) + " WINNERS.LOG lines of no caller");
  if (logged(kOldCaller) != 0 || inState[kOldCaller][4] != 0) faults.push_back(kOldCaller + " won an old ticket");

  Bytes bank;
  std::string accounts;
  for (int node = 1; node <= kNodes; ++node) {
    const std::string name = CallerName(node);
    const Buyer& buyer = *buyers[node - 1];
    const int32_t spent = run.rounds * (Reviews(node) ? kReviewersRoundMinutes : kRoundMinutes);
    // The won tickets no longer waiting were credited, each exactly once.
    const int wins = logged(name) + (Reviews(node) ? kEarlierWins : 0);
    const int32_t credited = wins - inState[name][4];
    // His first review credits the earlier wins, so every later round has some to move.
    if (credited < (Reviews(node) ? kEarlierWins : 0) || inState[name][5] > credited ||
        (!Reviews(node) && credited != 0))
      faults.push_back(name + " has " + std::to_string(wins) + " wins, " + std::to_string(inState[name][4]) +
                       " waiting and " + std::to_string(inState[name][5]) + " credited");
    const int32_t moves = Reviews(node) ? run.rounds - 1 : 0;
    if (buyer.movedMinutes() != moves || buyer.movedKbytes() != moves)
      faults.push_back(name + " moved " + std::to_string(buyer.movedMinutes()) + " minutes and " +
                       std::to_string(buyer.movedKbytes()) + " KBytes, not one of each after each round but the last");
    const int32_t wonMinutes = credited * kPrizeMinutes;
    const int32_t wonKbytes = credited * kPrizeKbytes;
    Append(bank, BankBytes(name, kStartMinutes - spent + buyer.movedMinutes(),
                           kStartKbytes - spent * kKbPerMinute + buyer.movedKbytes(), 0x44, 0));
    accounts += Text(AccountBytes(name, spent, wonMinutes, spent * kKbPerMinute, wonKbytes,
                                  wonMinutes - buyer.movedMinutes(), wonKbytes - buyer.movedKbytes()));
  }
  if (door.readBytes("DEPOSIT.DAT") != bank)
    faults.push_back("DEPOSIT.DAT balances are not the start less the prices and plus the moves");
  // Each caller's account once, in whichever order the nodes first bound them.
  const std::string userdata = door.read("USERDATA.DAT");
  if (userdata.size() != accounts.size()) faults.push_back("USERDATA.DAT is " + std::to_string(userdata.size()) + " bytes");
  for (std::size_t at = 0; at + 60 <= userdata.size(); at += 60) {
    const std::string record = userdata.substr(at, 60);
    if (accounts.find(record) == std::string::npos || accounts.find(record) % 60 != 0)
      faults.push_back("USERDATA.DAT record of " + CountedAt(record, 0) +
                       " is not what the sales spent, the reviews credited and the moves took");
  }
  return faults;
}

// Raffle numbers in file order, each the one after the last or 1000 where a period began:
// no number was handed out without its ticket stored. The counters go on from the last
// stored ticket, or stand at 1000 when a draw started a period since.
void CheckRaffleNumbers(const std::vector<Ticket>& tickets, int kind, int32_t sold, int32_t next,
                        std::vector<std::string>& faults) {
  const std::string name = kind == 6 ? "weekly raffle" : "monthly raffle";
  int32_t last = 999;
  for (const Ticket& ticket : tickets) {
    if (ticket.kind != kind) continue;
    if (ticket.number != last + 1 && ticket.number != 1000)
      faults.push_back(name + " ticket " + std::to_string(ticket.number) + " after " + std::to_string(last));
    last = ticket.number;
  }
  if (!(next == last + 1 || next == 1000) || sold != next - 1000)
    faults.push_back(name + " counters at " + std::to_string(sold) + " sold, next " + std::to_string(next) +
                     ", the last ticket " + std::to_string(last));
}

// The stress run with sessions and draw runs killed (SIGKILL) at random moments, each killed
// session followed by a new one for the rest of its caller's tickets. What the callers saw
// no longer counts; the files alone must balance: each caller's bank holds the start less
// what his lottery account spent plus what it moved out, a caller who never reviews spent
// exactly the price of the tickets he holds, prizes are whole prizes, and raffle numbers
// run without a gap.
std::vector<std::string> KilledRunFaults(const std::string& binary, const Today& today, unsigned seed) {
  NodeDirectory door;
  NodeDirectory bbs;
  WriteDoorDirectory(door, today);
  for (int node = 1; node <= kNodes; ++node) {
    std::filesystem::create_directory(bbs.file("node" + std::to_string(node)));
    bbs.write("node" + std::to_string(node) + "/DOOR32.SYS", Door32(node));
  }
  std::mt19937 random(seed);
  std::vector<std::unique_ptr<Buyer>> buyers;
  for (int node = 1; node <= kNodes; ++node) buyers.push_back(std::make_unique<Buyer>(binary, door.path(), bbs, node));
  std::vector<std::unique_ptr<CallerConnection>> draws;
  std::vector<bool> drawKilled;
  // A draw run marked to be killed dies a random few milliseconds after it starts, if still
  // running then: a draw over this node's few tickets lasts about as long.
  std::vector<std::optional<std::chrono::steady_clock::time_point>> drawKillAt;
  constexpr int kSessionKills = 40;
  constexpr int kDrawKills = 2;
  int sessionKills = 0;
  int drawKills = 0;
  std::vector<std::optional<std::chrono::steady_clock::time_point>> killAt(kNodes);
  std::vector<bool> killedLast(kNodes, false);  // killed after its last ticket: no session follows
  std::vector<std::string> faults;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int drawsStarted = 0;
  while (std::chrono::steady_clock::now() < until) {
    bool allFinished = true;
    for (int node = 1; node <= kNodes; ++node) {
      auto& buyer = buyers[node - 1];
      const auto now = std::chrono::steady_clock::now();
      // Some answers are followed by a kill a random few milliseconds later, most often
      // while the sale, credit or move the answer asked for is under way.
      if (buyer->serve() && !killAt[node - 1] && sessionKills < kSessionKills && random() % 6 == 0)
        killAt[node - 1] = now + std::chrono::microseconds(random() % 3000);
      if (killAt[node - 1] && now >= *killAt[node - 1]) {
        killAt[node - 1].reset();
        if (buyer->finished()) continue;
        kill(buyer->pid(), SIGKILL);
        ++sessionKills;
        const int left = buyer->toSell() - buyer->sold();
        if (const int code = buyer->exitCode(); code != 128 + SIGKILL && code != 0)
          faults.push_back("a session meant to be killed ended with " + std::to_string(code));
        // The sale under way may have been stored: the next session buys one ticket fewer at most.
        if (left > 0) buyer = std::make_unique<Buyer>(binary, door.path(), bbs, node, left);
        killedLast[node - 1] = left <= 0;
      }
      allFinished = allFinished && buyer->finished();
    }
    bool killPending = false;
    for (std::size_t i = 0; i < draws.size(); ++i) {
      draws[i]->receive(0);
      if (!drawKillAt[i]) continue;
      if (!draws[i]->lineOpen()) {
        drawKillAt[i].reset();  // it finished first
      } else if (std::chrono::steady_clock::now() >= *drawKillAt[i]) {
        kill(draws[i]->pid(), SIGKILL);
        drawKillAt[i].reset();
        drawKilled[i] = true;
        ++drawKills;
      } else {
        killPending = true;
      }
    }
    // A draw run now and then; the one after a killed run finishes its night. Should the
    // sales end before a draw was killed, draws go on being started until one is.
    const bool drawKillMissing = allFinished && drawKills == 0 && !killPending;
    if ((drawsStarted < kDrawRuns + 2 * kDrawKills && random() % 300 == 0) ||
        (drawKillMissing && drawsStarted < kDrawRuns + 12)) {
      draws.push_back(std::make_unique<CallerConnection>(bbs.path(), std::vector<std::string>{"--dir", door.path(), "/P"},
                                                         Build(binary)));
      drawKilled.push_back(false);
      drawKillAt.emplace_back();
      if (drawKills < kDrawKills && (drawKillMissing || random() % 2 == 0))
        drawKillAt.back() = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 8000);
      ++drawsStarted;
      continue;
    }
    if (allFinished && !killPending) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (int node = 1; node <= kNodes; ++node)
    if (const int code = buyers[node - 1]->exitCode(); code != 0 && !killedLast[node - 1])
      faults.push_back(CallerName(node) + "'s last session ended with " + std::to_string(code) + " " +
                       buyers[node - 1]->errors());
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const int code = draws[i]->wait();
    if (!drawKilled[i] && code != 0) faults.push_back("a draw run ended with " + std::to_string(code) + " " + draws[i]->errors());
  }
  // One session more settles what the last killed run left; it buys nothing.
  {
    CallerConnection last(bbs.path(), {"--dir", door.path(), "--node", "1", "--dropfile", "node1/DOOR32.SYS"},
                          Build(binary));
    last.send("q");
    if (const int code = last.wait(); code != 0) faults.push_back("the settling session ended with " + std::to_string(code));
  }
  if (!NoChangeUnderWay(door.read("ZGINTENT.DAT"))) faults.push_back("a change record is left");
  // Kills at random moments, but enough of them.
  if (sessionKills < kSessionKills / 2 || drawKills < 1)
    faults.push_back("only " + std::to_string(sessionKills) + " sessions and " + std::to_string(drawKills) +
                     " draw runs killed");

  const std::vector<Ticket> tickets = ReadTickets(door.read("TICKETS.DAT"), faults);
  std::map<std::string, int32_t> heldPrice;
  std::map<std::string, int> credited;
  for (const Ticket& ticket : tickets) {
    if (kMinutePrice.count(ticket.kind)) heldPrice[ticket.owner] += kMinutePrice.at(ticket.kind);
    if (ticket.state == 5) ++credited[ticket.owner];
  }
  const Bytes counters = door.readBytes("GAMEDATA.DAT");
  const std::string counterText = Text(counters);
  if (counters.size() != 16) {
    faults.push_back("GAMEDATA.DAT is " + std::to_string(counters.size()) + " bytes");
  } else {
    CheckRaffleNumbers(tickets, 6, Le32At(counterText, 0), Le32At(counterText, 8), faults);
    CheckRaffleNumbers(tickets, 7, Le32At(counterText, 4), Le32At(counterText, 12), faults);
  }

  const std::string bank = door.read("DEPOSIT.DAT");
  const std::string userdata = door.read("USERDATA.DAT");
  for (int node = 1; node <= kNodes; ++node) {
    const std::string name = CallerName(node);
    std::size_t at = 0;
    while (at + 60 <= userdata.size() && CountedAt(userdata, at) != name) at += 60;
    if (at + 60 > userdata.size()) {
      faults.push_back(name + " has no lottery account");
      continue;
    }
    const int32_t spentMinutes = Le32At(userdata, at + 36);
    const int32_t wonMinutes = Le32At(userdata, at + 40);
    const int32_t spentKbytes = Le32At(userdata, at + 44);
    const int32_t wonKbytes = Le32At(userdata, at + 48);
    const int32_t leftMinutes = Le32At(userdata, at + 52);
    const int32_t leftKbytes = Le32At(userdata, at + 56);
    const std::size_t record = 151 * static_cast<std::size_t>(node - 1);
    const int32_t bankMinutes = Le32At(bank, record + 40);
    const int32_t bankKbytes = Le32At(bank, record + 44);
    if (bankMinutes != kStartMinutes - spentMinutes + (wonMinutes - leftMinutes) ||
        bankKbytes != kStartKbytes - spentKbytes + (wonKbytes - leftKbytes))
      faults.push_back(name + "'s bank holds " + std::to_string(bankMinutes) + " minutes and " +
                       std::to_string(bankKbytes) + " KBytes; spent " + std::to_string(spentMinutes) + "/" +
                       std::to_string(spentKbytes) + ", moved " + std::to_string(wonMinutes - leftMinutes) + "/" +
                       std::to_string(wonKbytes - leftKbytes));
    if (spentKbytes != spentMinutes * kKbPerMinute) faults.push_back(name + " spent KBytes not ten per minute");
    if (!Reviews(node) && spentMinutes != heldPrice[name])
      faults.push_back(name + " spent " + std::to_string(spentMinutes) + " minutes on tickets of " +
                       std::to_string(heldPrice[name]));
    if (wonMinutes % kPrizeMinutes != 0 || wonKbytes != wonMinutes / kPrizeMinutes * kPrizeKbytes ||
        wonMinutes / kPrizeMinutes < credited[name])
      faults.push_back(name + " won " + std::to_string(wonMinutes) + " minutes and " + std::to_string(wonKbytes) +
                       " KBytes with " + std::to_string(credited[name]) + " tickets credited");
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  return all;
}

// Buying while draws run loses and doubles nothing.
TEST(EightNodes, NothingLostOrDoubled) {
  const Today today = LocalToday();
  const std::vector<std::string> faults = StressFaults(ZGAME_BINARY, today);
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Another node holds the game lock for two seconds, a third of the way through: every
// session waits for it by retrying (no signal cuts a wait short), and all go on when it
// is let go, with nothing lost or doubled.
TEST(EightNodes, AHeldGameLockStallsNoOne) {
  const Today today = LocalToday();
  int descriptor = -1;
  bool done = false;
  std::chrono::steady_clock::time_point heldSince;
  StressRun run;
  run.meanwhile = [&](const std::string& door, int sold, int toSell) {
    if (done || sold < toSell / 3) return;
    if (descriptor < 0) {
      descriptor = open((door + "/GAMEDATA.DAT").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(descriptor, 0);
    }
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = off_t{1} << 40;  // the game lock's byte
    range.l_len = 1;
    if (heldSince == std::chrono::steady_clock::time_point{}) {
      if (fcntl(descriptor, F_OFD_SETLK, &range) == 0) heldSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - heldSince >= std::chrono::seconds(2)) {
      close(descriptor);
      done = true;
    }
  };
  const std::vector<std::string> faults = StressFaults(ZGAME_BINARY, today, run);
  if (!done && descriptor >= 0) close(descriptor);
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";
  EXPECT_TRUE(done) << "the lock was never held";
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The same run with the door directory on a GlusterFS replica volume, four nodes on each of
// two mounts (two hosts), draws on either: the volume and mount options of the README keep
// every check whole. Where GlusterFS cannot be started here the test says why and skips.
// Half the rounds keep it short; the same rounds on one local directory measure its time.
TEST(TwoHosts, GlusterFsKeepsTheLotteryWhole) {
  GlusterVolume volume;
  if (!volume.whyNot().empty()) GTEST_SKIP() << "no GlusterFS volume: " << volume.whyNot();
  // Each mount passes the door's own check.
  for (const std::string& mount : volume.mounts()) {
    const RunResult check = RunZgame(mount, {"--check-shared"}, "", 20000);
    EXPECT_EQ(check.exitCode, 0) << check.output << check.errors;
    EXPECT_NE(check.output.find("File system: fuse.glusterfs\n"), std::string::npos) << check.output;
  }
  const Today today = LocalToday();
  StressRun run;
  run.mounts = volume.mounts();
  run.rounds = kRounds / 2;
  // Bounded well inside the test's own time limit, so the volume is always taken down.
  run.seconds = 60;
  run.exitWaitMs = 2000;
  const auto seconds = [](auto since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };
  const auto began = std::chrono::steady_clock::now();
  const std::vector<std::string> faults = StressFaults(ZGAME_BINARY, today, run);
  const double shared = seconds(began);
  StressRun local;
  local.rounds = run.rounds;
  const auto localBegan = std::chrono::steady_clock::now();
  StressFaults(ZGAME_BINARY, today, local);
  const double alone = seconds(localBegan);
  std::cout << std::fixed << std::setprecision(1) << "eight nodes, " << run.rounds << " rounds: " << shared
            << " s on two GlusterFS mounts, " << alone << " s on one local directory (" << shared / alone << " x)\n";
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Without the locks the same run goes wrong somewhere (a ticket lost by a purge, a raffle
// number given twice, a counter off); which fault, and in which run, is chance, so a few
// runs are allowed for the first one.
TEST(EightNodes, WithoutLocksChecksFindAFault) {
  const Today today = LocalToday();
  std::vector<std::string> faults;
  for (int run = 0; run < 5 && faults.empty(); ++run) faults = StressFaults(ZGAME_UNLOCKED_BINARY, today);
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";
  EXPECT_FALSE(faults.empty());
  std::cout << "faults found without the locks:\n" << Joined(faults);
}

}  // namespace

namespace {

// Sessions and draw runs killed at random moments lose and make nothing.
TEST(EightNodes, KilledRunsLoseNothing) {
  const Today today = LocalToday();
  const unsigned seed = std::random_device{}();
  const std::vector<std::string> faults = KilledRunFaults(ZGAME_BINARY, today, seed);
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";
  EXPECT_TRUE(faults.empty()) << "seed " << seed << ":\n" << Joined(faults);
}

}  // namespace
