// A caller's session stopped at each system call of a sale, a prize credit and a transfer:
// strace injects SIGKILL (or SIGTERM, what a BBS or systemd sends, or SIGINT, the sysop's
// Ctrl-Break) as the call is made, and
// a new session follows. After it, bank, lottery account and tickets balance to the minute
// and the KByte, every raffle number belongs to a stored ticket, and no change is left half
// made. The calls are those of the change itself, from the game lock taken to its record
// erased, found in a traced run of the same session.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/faketime_leftovers.h"
#include "e2e/harness.h"
#include "fakes/record_bytes.h"

namespace {

constexpr const char* kStrace = "/usr/bin/strace";
const std::string kCaller = "John Doe";
const Bytes kStrangerBank = BankBytes("Jane Roe", 7, 70, 0x33, 0);

int32_t Le32At(const Bytes& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return -1;
  return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                              static_cast<uint32_t>(bytes[at + 3]) << 24);
}

std::string Door32() {
  return "2\r\n7\r\n38400\r\nKill BBS\r\n1\r\n" + kCaller + "\r\n" + kCaller + "\r\n20\r\n600\r\n1\r\n1\r\n";
}

// Daily Pick 3 sells at 5 minutes and 50 KBytes and pays 100 and 1000; the weekly raffle
// sells at 3 and 30.
Bytes Configuration() {
  Bytes config{3, 9, 3, 9, 4, 9};
  Append(config, PriceBytes(5, 50, 100, 1000));
  for (int kind = 2; kind <= 5; ++kind) Append(config, PriceBytes(0, 0, 0, 0));
  Append(config, PriceBytes(3, 30, 7, 70));
  Append(config, PriceBytes(0, 0, 0, 0));
  return config;
}

struct Node {
  NodeDirectory door;
  NodeDirectory bbs;
  explicit Node(const Bytes& account, const Bytes& tickets) {
    door.write("ZGAME.CFG", Configuration());
    door.write("DEPOSIT.DAT", Cat({kStrangerBank, BankBytes(kCaller, 100, 1000, 0x44, 0)}));
    door.write("DEPOSIT.SEC", LimitBytes(20, 500, 5000, 0, 0));
    door.write("DEPOSIT.CFG", Bytes(304, 0x55));
    door.write("USERDATA.DAT", account);
    door.write("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
    door.write("TICKETS.DAT", tickets);
    std::filesystem::create_directory(bbs.file("node1"));
    bbs.write("node1/DOOR32.SYS", Door32());
  }
  std::vector<std::string> doorArguments() const {
    return {"--dir", door.path(), "--node", "1", "--dropfile", "node1/DOOR32.SYS"};
  }
};

struct Road {
  const char* what;
  Bytes account;
  Bytes tickets;
  std::string keys;
  // Adds to `faults` what the files say wrong.
  std::function<void(const Node&, std::vector<std::string>&)> check;
};

int32_t BankMinutes(const Node& node) { return Le32At(node.door.readBytes("DEPOSIT.DAT"), 151 + 40); }
int32_t BankKbytes(const Node& node) { return Le32At(node.door.readBytes("DEPOSIT.DAT"), 151 + 44); }

void Expect(bool holds, const std::string& fault, std::vector<std::string>& faults) {
  if (!holds) faults.push_back(fault);
}

// A weekly raffle ticket: every ticket stored was paid for and counted, its number the next.
Road Sale() {
  return {"a sale", AccountBytes(kCaller), {}, "pcw\r-q", [](const Node& node, std::vector<std::string>& faults) {
            const Bytes tickets = node.door.readBytes("TICKETS.DAT");
            const auto sold = static_cast<int32_t>(tickets.size() / 57);
            Expect(tickets.size() % 57 == 0 && sold <= 1, std::to_string(tickets.size()) + " bytes of tickets", faults);
            for (int32_t i = 0; i < sold; ++i)
              Expect(Bytes(tickets.begin() + 57 * i, tickets.begin() + 57 * (i + 1)) ==
                         TicketBytes(kCaller, 1, 6, 1000 + i, 3, 30, ""),
                     "ticket " + std::to_string(i) + " is not the sold one", faults);
            Expect(BankMinutes(node) == 100 - 3 * sold && BankKbytes(node) == 1000 - 30 * sold,
                   "the bank holds " + std::to_string(BankMinutes(node)) + " minutes with " + std::to_string(sold) +
                       " tickets sold",
                   faults);
            Expect(node.door.readBytes("USERDATA.DAT") == AccountBytes(kCaller, 3 * sold, 0, 30 * sold, 0, 0, 0),
                   "the spent totals do not count the tickets sold", faults);
            Expect(node.door.readBytes("GAMEDATA.DAT") == CounterBytes(sold, 0, 1000 + sold, 1000),
                   "the raffle counters do not match the tickets stored", faults);
          }};
}

// A won Daily Pick 3 ticket reviewed: paid exactly when marked credited.
Road Credit() {
  const Bytes account = AccountBytes(kCaller, 5, 0, 50, 0, 0, 0);
  return {"a prize credit", account, TicketBytes(kCaller, 4, 1, 0, 5, 50, "123"), "r\rq",
          [account](const Node& node, std::vector<std::string>& faults) {
            const Bytes tickets = node.door.readBytes("TICKETS.DAT");
            const bool marked = tickets == TicketBytes(kCaller, 5, 1, 0, 5, 50, "123");
            Expect(marked || tickets == TicketBytes(kCaller, 4, 1, 0, 5, 50, "123"), "the ticket is damaged", faults);
            const Bytes now = node.door.readBytes("USERDATA.DAT");
            const bool paid = now == AccountBytes(kCaller, 5, 100, 50, 1000, 100, 1000);
            Expect(paid || now == account, "the lottery account is neither paid nor as it was", faults);
            Expect(paid == marked, paid ? "paid and not marked" : "marked and not paid", faults);
            Expect(BankMinutes(node) == 100 && BankKbytes(node) == 1000, "the bank changed", faults);
          }};
}

// What the bankbook says came in, in minutes and in KBytes.
std::pair<int32_t, int32_t> Booked(const Node& node) {
  const Bytes book = node.door.readBytes("BANKBOOK.DAT");
  int32_t minutes = 0;
  int32_t kbytes = 0;
  for (std::size_t at = 0; at + 121 <= book.size(); at += 121) {
    const std::string text(book.begin() + at + 46, book.begin() + at + 46 + book[at + 45]);
    const std::size_t in = text.find("Transfer In ");
    if (in == std::string::npos) continue;
    (text.find("minute(s)", in) != std::string::npos ? minutes : kbytes) += std::stoi(text.substr(in + 12));
  }
  return {minutes, kbytes};
}

// 10 minutes and 20 KBytes moved to the bank: what left the lottery is in the bank and booked.
Road Transfer() {
  return {"a transfer", AccountBytes(kCaller, 0, 40, 0, 50, 40, 50), {}, "t10\r\r20\r\rq",
          [](const Node& node, std::vector<std::string>& faults) {
            const Bytes account = node.door.readBytes("USERDATA.DAT");
            const int32_t movedMinutes = 40 - Le32At(account, 52);
            const int32_t movedKbytes = 50 - Le32At(account, 56);
            Expect(BankMinutes(node) - 100 == movedMinutes && BankKbytes(node) - 1000 == movedKbytes,
                   "the bank got " + std::to_string(BankMinutes(node) - 100) + " minutes and " +
                       std::to_string(BankKbytes(node) - 1000) + " KBytes of " + std::to_string(movedMinutes) +
                       " and " + std::to_string(movedKbytes),
                   faults);
            Expect(Booked(node) == std::make_pair(movedMinutes, movedKbytes), "the bankbook disagrees", faults);
            Expect(Le32At(account, 40) == 40 && Le32At(account, 48) == 50, "the won totals changed", faults);
          }};
}

// The door's own pauses ("Loading...", "Returning to the BBS...") take most of a short
// session; with libfaketime its clock runs fifty times as fast. Empty without it.
std::vector<std::string> QuickClock() {
  constexpr const char* kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  if (!std::filesystem::exists(kFaketime)) return {};
  // A sanitized door accepts the library loaded ahead of its runtime.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  return {std::string("LD_PRELOAD=") + kFaketime, "FAKETIME=+0 x50",
          std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? std::string(sanitizer) + ":" : "") +
              "verify_asan_link_order=0"};
}

// The session after the stopped one: the caller quits at once, after the start-up has
// taken the game lock. Its exit code.
int NextSession(const Node& node, std::string& errors) {
  std::vector<std::string> arguments = QuickClock();
  arguments.push_back(ZGAME_BINARY);
  for (const std::string& argument : node.doorArguments()) arguments.push_back(argument);
  LineOptions options;
  options.binary = "/usr/bin/env";
  CallerConnection caller(node.bbs.path(), arguments, options);
  caller.send("q");
  const int code = caller.wait(20000);
  errors = caller.errors();
  return code;
}

// One session: the caller's keys typed at once, the door run under `strace` with `traceArguments`.
int Session(const Node& node, const std::string& keys, const std::vector<std::string>& traceArguments) {
  std::vector<std::string> arguments = traceArguments;
  for (const std::string& setting : QuickClock()) {
    arguments.push_back("-E");
    arguments.push_back(setting);
  }
  arguments.push_back("--");
  arguments.push_back(ZGAME_BINARY);
  for (const std::string& argument : node.doorArguments()) arguments.push_back(argument);
  LineOptions options;
  options.binary = kStrace;
  CallerConnection caller(node.bbs.path(), arguments, options);
  caller.send(keys);
  return caller.wait(20000);
}

struct Call {
  std::string name;
  int occurrence;  // 1 for the first call of that name
};

// A line of strace's log, "1234 openat(...) = 3": the process and the call's name. False
// for other lines (a call resumed, a signal, an exit).
bool SplitCall(const std::string& line, std::string& pid, std::string& name) {
  std::size_t at = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  pid = line.substr(0, at);
  while (at < line.size() && line[at] == ' ') ++at;
  const std::size_t start = at;
  while (at < line.size() && ((line[at] >= 'a' && line[at] <= 'z') || (line[at] >= '0' && line[at] <= '9') ||
                              line[at] == '_'))
    ++at;
  name = line.substr(start, at - start);
  return !name.empty() && at < line.size() && line[at] == '(';
}

// The calls of the change in a traced run: from the game lock taken (the lock of the byte
// at 2^40) before the change record is made, to the record cleared.
std::vector<Call> CallsOfTheChange(const std::string& log) {
  std::vector<std::string> lines;
  std::vector<Call> calls;
  std::map<std::string, int> seen;
  std::string mainPid;
  std::size_t start = 0;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? log.size() : end + 1;
    std::string pid;
    std::string name;
    if (!SplitCall(line, pid, name)) continue;
    if (mainPid.empty()) mainPid = pid;
    if (pid != mainPid) continue;  // another thread's calls have counts of their own
    calls.push_back({name, ++seen[name]});
    lines.push_back(line);
  }
  std::size_t record = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("\"ZGINTENT.DAT\"") != std::string::npos && lines[i].find("openat") != std::string::npos) {
      record = i;
      break;
    }
  }
  if (record == lines.size()) return {};
  for (std::size_t i = record; i-- > 0;) {
    if (lines[i].find("l_start=1099511627776") != std::string::npos) {
      start = i;
      break;
    }
  }
  // It ends when the record is cleared: zeros written over it through a descriptor of it
  // (the record itself begins "ZI", and is first written with its first byte zero).
  std::vector<std::string> recordFds;
  std::size_t last = record;
  for (std::size_t i = record; i < lines.size(); ++i) {
    if (lines[i].find("\"ZGINTENT.DAT\"") != std::string::npos && lines[i].find("openat") != std::string::npos) {
      const std::size_t equals = lines[i].rfind("= ");
      if (equals != std::string::npos) recordFds.push_back(lines[i].substr(equals + 2));
      continue;
    }
    const bool cleared = std::any_of(recordFds.begin(), recordFds.end(), [&](const std::string& fd) {
      return lines[i].find("pwrite64(" + fd + ", \"\\0\\0\\0\\0") != std::string::npos;
    });
    if (cleared) {
      last = i;
      break;
    }
  }
  return std::vector<Call>(calls.begin() + static_cast<std::ptrdiff_t>(start),
                           calls.begin() + static_cast<std::ptrdiff_t>(last + 1));
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  return all;
}

class StoppedAtEveryCall : public ::testing::TestWithParam<const char*> {};

TEST_P(StoppedAtEveryCall, MoneyBalances) {
  if (!std::filesystem::exists(kStrace)) GTEST_SKIP() << "strace is not installed";
  const std::string signal = GetParam();
  for (const Road& road : {Sale(), Credit(), Transfer()}) {
    SCOPED_TRACE(road.what);
    std::vector<Call> calls;
    {
      Node traced(road.account, road.tickets);
      const std::string log = traced.bbs.file("calls.log");
      const int code = Session(traced, road.keys, {"-f", "-qq", "-o", log});
      std::vector<std::string> faults;
      road.check(traced, faults);
      ASSERT_TRUE(faults.empty()) << "the traced run: " << Joined(faults);
      calls = CallsOfTheChange(traced.bbs.read("calls.log"));
      if (calls.empty() && code != 0) GTEST_SKIP() << "strace may not trace here (exit code " << code << ")";
      ASSERT_GT(calls.size(), 10u) << "no change found in the traced run";
    }
    // Four sessions at a time, each in a node of its own.
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<std::string>> found(calls.size());
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
      workers.emplace_back([&] {
        for (std::size_t i = next++; i < calls.size(); i = next++) {
          const Call& call = calls[i];
          Node node(road.account, road.tickets);
          Session(node, road.keys,
                  {"-f", "-qq", "-o", "/dev/null", "-e",
                   "inject=" + call.name + ":signal=" + signal + ":when=" + std::to_string(call.occurrence)});
          std::string errors;
          std::vector<std::string>& faults = found[i];
          if (const int code = NextSession(node, errors); code != 0)
            faults.push_back("the next session ended with " + std::to_string(code) + " " + errors);
          road.check(node, faults);
          Expect(NoChangeUnderWay(node.door.read("ZGINTENT.DAT")), "a change record is left", faults);
          if (!faults.empty()) faults.push_back(node.door.read("ZGAME.LOG"));
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    RemoveFaketimeLeftovers();
    for (std::size_t i = 0; i < calls.size(); ++i)
      EXPECT_TRUE(found[i].empty()) << signal << " at " << calls[i].name << " number " << calls[i].occurrence << ":\n"
                                    << Joined(found[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedAtEveryCall, ::testing::Values("SIGKILL", "SIGTERM", "SIGINT"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

}  // namespace
