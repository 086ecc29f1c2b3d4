// One caller on two nodes at once: one session collects his won tickets page by page while
// the other moves minutes into the bank. In turn each session is held by the test in the
// middle of its change, after it read his lottery record and before it writes it, while
// the other session makes its own change. Afterwards every minute credited or moved is in
// the files. The test build whose locks hold nothing loses the change made meanwhile.

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "fakes/record_bytes.h"

namespace {

const std::string kCaller = "John Doe";
// Eleven winners fill a page; a short last page makes every page credit some.
constexpr int kWonTickets = 40;
constexpr int32_t kPrizeMinutes = 3;
constexpr int32_t kStartBank = 500;
constexpr int32_t kStartWon = 7;
constexpr int32_t kStartBalance = 20;

constexpr std::string_view kMenu = "Select:";
constexpr std::string_view kMinutesPrompt = "Enter the number of minutes that you want to transfer: ";
constexpr std::string_view kMore = "More? [Y,n]: ";
constexpr std::string_view kPressEnter = "Press ENTER to continue...";
constexpr std::string_view kWait = "Please wait...";

// A door process the test stops just before it writes a chosen file. It is traced from
// construction, which must come while the door waits for a key, until release().
class HeldBeforeWrite {
 public:
  explicit HeldBeforeWrite(int pid) : pid_(pid) {
    if (ptrace(PTRACE_SEIZE, pid_, nullptr, PTRACE_O_TRACESYSGOOD) != 0) return;
    attached_ = true;
    int status = 0;
    stopped_ = ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) == 0 && waitStop(status);
  }
  ~HeldBeforeWrite() { release(); }
  bool attached() const { return attached_; }
  HeldBeforeWrite(const HeldBeforeWrite&) = delete;
  HeldBeforeWrite& operator=(const HeldBeforeWrite&) = delete;

  // Runs the door until it is about to write `name` (its pwrite is entered, not done);
  // false when that did not come within ten seconds.
  bool untilWriteOf(const std::string& name) {
    int pass = 0;  // a signal the door was sent goes on to it
    while (stopped_) {
      if (ptrace(PTRACE_SYSCALL, pid_, nullptr, pass) != 0) return false;
      stopped_ = false;
      pass = 0;
      int status = 0;
      if (!waitStop(status)) return false;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        if (status >> 16 == 0) pass = WSTOPSIG(status);
        continue;
      }
      __ptrace_syscall_info info{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) <= 0) return false;
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_pwrite64 &&
          Names(info.entry.args[0], name))
        return true;
    }
    return false;
  }

  // Lets the door go on with whatever it was about to do.
  void release() {
    if (!attached_) return;
    int status = 0;
    if (!stopped_ && ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) == 0) waitStop(status);
    ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
    attached_ = false;
  }

 private:
  bool Names(uint64_t fd, const std::string& name) const {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), error);
    return !error && target.filename() == name;
  }

  bool waitStop(int& status) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      const int done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        if (!WIFSTOPPED(status)) attached_ = false;  // it ended
        stopped_ = WIFSTOPPED(status);
        return stopped_;
      }
      if (done < 0) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
  }

  int pid_;
  bool attached_ = false;
  bool stopped_ = false;
};

// A session of the caller on his own node, followed prompt by prompt.
class Session {
 public:
  Session(const std::string& binary, const NodeDirectory& door, const NodeDirectory& bbs, int node)
      : line_(bbs.path(),
              {"--dir", door.path(), "--node", std::to_string(node), "--dropfile",
               "node" + std::to_string(node) + "/DOOR32.SYS"},
              LineOptions{binary}) {}

  // The index of whichever of `markers` arrives first after the last one found; -1 when
  // none came within ten seconds.
  int next(std::initializer_list<std::string_view> markers) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      size_t first = std::string::npos;
      int which = -1;
      int index = 0;
      for (std::string_view marker : markers) {
        const size_t at = line_.received().find(marker, seen_);
        if (at < first) {
          first = at;
          which = index;
          seen_ = at + marker.size();
        }
        ++index;
      }
      if (which >= 0) return which;
      if (std::chrono::steady_clock::now() >= until || !line_.lineOpen()) return -1;
      line_.receive(20);
    }
  }
  void type(std::string_view keys) { line_.send(keys); }
  int pid() const { return line_.pid(); }
  int exitCode() { return line_.wait(); }
  std::string errors() const { return line_.errors(); }
  std::string since() const { return line_.receivedSince(seen_); }

 private:
  CallerConnection line_;
  size_t seen_ = 0;
};

std::string Door32(int node) {
  return "2\r\n7\r\n38400\r\nTest BBS\r\n" + std::to_string(node) + "\r\n" + kCaller + "\r\n" + kCaller +
         "\r\n20\r\n600\r\n1\r\n" + std::to_string(node) + "\r\n";
}

Bytes Account(int32_t won, int32_t balance) { return AccountBytes(kCaller, 0, won, 0, 0, balance, 0); }

Bytes WonTickets(uint8_t state) {
  Bytes tickets;
  for (int i = 0; i < kWonTickets; ++i) Append(tickets, TicketBytes(kCaller, state, 1, 0, 1, 10, "123"));
  return tickets;
}

void WriteDoorDirectory(const NodeDirectory& door) {
  Bytes config{3, 15, 5, 20, 6, 28};
  Append(config, PriceBytes(1, 10, kPrizeMinutes, 0));
  for (int kind = 2; kind <= 7; ++kind) Append(config, PriceBytes(0, 0, 0, 0));
  door.write("ZGAME.CFG", config);
  door.write("DEPOSIT.DAT", BankBytes(kCaller, kStartBank, 1000, 0x44, 0));
  door.write("DEPOSIT.SEC", LimitBytes(20, 1000000, 1000000, 0, 0));
  door.write("DEPOSIT.CFG", Bytes(304, 0x55));
  door.write("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
  door.write("USERDATA.DAT", Account(kStartWon, kStartBalance));
  door.write("TICKETS.DAT", WonTickets(4));  // won, not yet credited
}

// Everything wrong with the run and the files after it; empty when all agree.
std::vector<std::string> SameCallerFaults(const std::string& binary) {
  NodeDirectory door;
  NodeDirectory bbs;
  WriteDoorDirectory(door);
  for (int node = 1; node <= 2; ++node) {
    std::filesystem::create_directory(bbs.file("node" + std::to_string(node)));
    bbs.write("node" + std::to_string(node) + "/DOOR32.SYS", Door32(node));
  }
  Session reviewing(binary, door, bbs, 1);
  Session moving(binary, door, bbs, 2);
  std::vector<std::string> faults;
  const auto lost = [&faults](Session& session, const std::string& what) {
    faults.push_back(what + "; after the last prompt it sent:\n" + session.since());
    return faults;
  };
  if (reviewing.next({kMenu}) != 0) return lost(reviewing, "the reviewing session never showed the menu");
  if (moving.next({kMenu}) != 0) return lost(moving, "the moving session never showed the menu");

  // Each round: a minute moved while one page is credited, one of them held half done.
  int moves = 0;
  std::string_view reviewKey = "r";
  for (int round = 0; !reviewKey.empty(); ++round) {
    if (round > kWonTickets) return lost(reviewing, "the review did not end");
    moving.type("t");
    if (moving.next({kMinutesPrompt}) != 0) return lost(moving, "no transfer prompt");
    const bool holdReview = round % 2 == 0;
    Session& held = holdReview ? reviewing : moving;
    HeldBeforeWrite hold(held.pid());
    if (!hold.attached()) return lost(held, "the test may not trace the door (ptrace refused)");
    held.type(holdReview ? reviewKey : "1\r");
    if (!hold.untilWriteOf("USERDATA.DAT")) return lost(held, "the held session never wrote the lottery account");
    // The other session either waits for the lock, or, finding none, makes its change.
    if (holdReview) {
      moving.type("1\r");
      const int seen = moving.next({kWait, kPressEnter});
      if (seen < 0) return lost(moving, "the move neither waited nor ended");
      hold.release();
      if (seen == 0 && moving.next({kPressEnter}) != 0) return lost(moving, "the move never ended");
      const int end = reviewing.next({kMore, kPressEnter});
      if (end < 0) return lost(reviewing, "the page never ended");
      reviewKey = end == 0 ? "y" : "";
    } else {
      reviewing.type(reviewKey);
      const int seen = reviewing.next({kWait, kMore, kPressEnter});
      if (seen < 0) return lost(reviewing, "the page neither waited nor ended");
      hold.release();
      const int end = seen == 0 ? reviewing.next({kMore, kPressEnter}) : seen - 1;
      if (end < 0) return lost(reviewing, "the page never ended");
      reviewKey = end == 0 ? "y" : "";
      if (moving.next({kPressEnter}) != 0) return lost(moving, "the move never ended");
    }
    ++moves;
    moving.type("\r");
    if (moving.next({kMenu}) != 0) return lost(moving, "the transfer never went back to the menu");
  }
  reviewing.type("\r");
  if (reviewing.next({kMenu}) != 0) return lost(reviewing, "the review never went back to the menu");
  reviewing.type("q");
  moving.type("q");
  if (const int code = reviewing.exitCode(); code != 0)
    faults.push_back("the reviewing session ended with " + std::to_string(code) + " " + reviewing.errors());
  if (const int code = moving.exitCode(); code != 0)
    faults.push_back("the moving session ended with " + std::to_string(code) + " " + moving.errors());

  if (door.readBytes("TICKETS.DAT") != WonTickets(5)) faults.push_back("not every won ticket is marked credited");
  const int32_t credited = kWonTickets * kPrizeMinutes;
  const Bytes account = door.readBytes("USERDATA.DAT");
  if (account != Account(kStartWon + credited, kStartBalance + credited - moves)) {
    const auto at = [&account](std::size_t offset) {
      if (offset + 4 > account.size()) return std::string("none");
      uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(account[offset + i]);
      return std::to_string(static_cast<int32_t>(value));
    };
    faults.push_back("the lottery account holds " + at(40) + " minutes won and " + at(52) + " to move, not " +
                     std::to_string(kStartWon + credited) + " and " +
                     std::to_string(kStartBalance + credited - moves) + " after " + std::to_string(moves) +
                     " moves");
  }
  if (door.readBytes("DEPOSIT.DAT") != BankBytes(kCaller, kStartBank + moves, 1000, 0x44, 0))
    faults.push_back("the bank record is not the start plus " + std::to_string(moves) + " minutes");
  return faults;
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  return all;
}

TEST(OneCallerOnTwoNodes, CreditAndTransferLoseNoMinute) {
  const std::vector<std::string> faults = SameCallerFaults(ZGAME_BINARY);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Each session is held where the other's change falls between its read and its write, so
// without the locks a change is lost in every round, not by chance.
TEST(OneCallerOnTwoNodes, WithoutTheLocksAChangeIsLost) {
  const std::vector<std::string> faults = SameCallerFaults(ZGAME_UNLOCKED_BINARY);
  const std::string all = Joined(faults);
  EXPECT_NE(all.find("the lottery account holds"), std::string::npos) << all;
  std::cout << "faults found without the locks:\n" << all;
}

}  // namespace
