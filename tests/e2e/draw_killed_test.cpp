// The draw killed (SIGKILL, by strace's fault injection) at every system call that writes,
// renames, syncs, truncates, removes or gives a file its owner, then run again the same
// night: the node's files are those of a run that was never killed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "fakes/record_bytes.h"

namespace {

// The weekly raffle draws 1001 of two, the monthly 1000 of one; then 123 456 789 01234 56789.
constexpr const char* kRandom = "1 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9";

Bytes ConfigBytes(const Today& today) {
  const auto weekday = static_cast<uint8_t>(today.weekday);
  const auto date = static_cast<uint8_t>(today.day);
  Bytes config{weekday, date, weekday, date, weekday, date};  // every game tonight
  for (int kind = 1; kind <= 7; ++kind) Append(config, PriceBytes(kind, 10 * kind, 100 + kind, 1000 + kind));
  return config;
}

void WriteNight(const NodeDirectory& node, const Today& today) {
  node.write("ZGAME.CFG", ConfigBytes(today));
  node.write("GAMEDATA.DAT", CounterBytes(2, 1, 1002, 1001));
  node.write("TICKETS.DAT", Cat({TicketBytes("Dan", 1, 1, 0, 1, 10, "123"), TicketBytes("Gone", 5, 1, 0, 1, 10, "123"),
                                 TicketBytes("Lou", 1, 1, 0, 1, 10, "999"), TicketBytes("Wes", 1, 2, 0, 2, 20, "456"),
                                 TicketBytes("Mona", 1, 3, 0, 3, 30, "789"), TicketBytes("Jack", 1, 4, 0, 4, 40, "01234"),
                                 TicketBytes("Max", 1, 5, 0, 5, 50, "56789"), TicketBytes("Rafe", 1, 6, 1001, 6, 60, ""),
                                 TicketBytes("Ray", 1, 6, 1000, 6, 60, ""), TicketBytes("Molly", 1, 7, 1000, 7, 70, "")}));
  node.write("WINNERS.LOG", std::string("last week's winners\r\n"));
  node.write("DRAW.TXT", std::string("last night\r\n"));
}

// Every file by name; in NIGHT.DAT the night's time of day (bytes 10 to 13) is left out.
// ZGAME.LOG is left out too: a killed run and its rerun rightly log more than one run.
std::map<std::string, std::string> NodeFiles(const NodeDirectory& node) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(node.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "ZGAME.LOG") continue;
    files[name] = node.read(name);
    if (name == "NIGHT.DAT" && files[name].size() > 14) files[name].replace(10, 4, "____");
  }
  return files;
}

// One draw run playing `random`, under `wrapper` (a command and its options, put before the
// door) when one is given.
RunResult Draw(const NodeDirectory& node, const char* random, const std::vector<std::string>& wrapper = {}) {
  setenv("ZGAME_TEST_RANDOM", random, 1);
  // A sanitizer build's leak check cannot run under a tracer, nor its runtime come after the
  // clock's preloaded library.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string saved = sanitizer != nullptr ? sanitizer : "";
  if (!wrapper.empty())
    setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0:verify_asan_link_order=0").c_str(), 1);
  std::vector<std::string> arguments(wrapper.begin() + (wrapper.empty() ? 0 : 1), wrapper.end());
  arguments.push_back(ZGAME_SCRIPTED_RANDOM_BINARY);
  arguments.push_back("/P");
  RunResult result = wrapper.empty() ? RunBinary(ZGAME_SCRIPTED_RANDOM_BINARY, node.path(), {"/P"})
                                     : RunBinary(wrapper.front(), node.path(), arguments);
  if (sanitizer != nullptr) {
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  unsetenv("ZGAME_TEST_RANDOM");
  return result;
}

std::vector<std::string> KilledAt(const char* call, int nth) {
  return {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + call, "-e",
          std::string("inject=") + call + ":signal=SIGKILL:when=" + std::to_string(nth)};
}

// libfaketime preloaded by hand: the faketime wrapper's semaphores collide across runs.
constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
const std::vector<std::string> kTomorrow{"/usr/bin/env", std::string("LD_PRELOAD=") + kFakeTime, "FAKETIME=+1d"};
// Tomorrow only the daily game is drawn; the raffles have no ticket left to draw, unless
// tonight was never drawn.
constexpr const char* kTomorrowRandom = "3 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
constexpr const char* kTomorrowOnlyRandom = "1 0 3 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

const char* const kCalls[] = {"write", "pwrite64", "rename", "fsync", "fdatasync", "sync_file_range", "ftruncate",
                              "fchown", "fchmod", "unlink"};

constexpr int kKilled = 128 + 9;

// NIGHT.DAT holds tonight's numbers: the killed run got as far as keeping them.
bool NumbersKept(const NodeDirectory& node, const Today& today) {
  const Bytes night = node.readBytes("NIGHT.DAT");
  return night.size() > 8 && (night[5] | night[6] << 8) == today.year && night[7] == today.month &&
         night[8] == today.day;
}

TEST(DrawKilled, RerunFinishesTheNightAsIfNeverKilled) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const Today today = LocalToday();
  NodeDirectory reference;
  WriteNight(reference, today);
  ASSERT_EQ(Draw(reference, kRandom).exitCode, 0);
  const std::map<std::string, std::string> expected = NodeFiles(reference);
  ASSERT_NE(expected.at("WINNERS.LOG").find("WINNER : Molly: "), std::string::npos);

  int kills = 0;
  for (const char* call : kCalls) {
    for (int nth = 1;; ++nth) {
      ASSERT_LT(nth, 300) << call << ": the run never got past its kills";
      SCOPED_TRACE(std::string("killed at ") + call + " #" + std::to_string(nth));
      NodeDirectory node;
      WriteNight(node, today);
      const RunResult killed = Draw(node, kRandom, KilledAt(call, nth));
      if (killed.exitCode != kKilled) {
        ASSERT_EQ(killed.exitCode, 0) << killed.errors;
        EXPECT_EQ(NodeFiles(node), expected);
        break;
      }
      ++kills;
      const RunResult rerun = Draw(node, kRandom);
      ASSERT_EQ(rerun.exitCode, 0) << rerun.errors;
      if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the test";
      EXPECT_EQ(NodeFiles(node), expected);
    }
  }
  EXPECT_GT(kills, 20);
}

// The same, with the rerun a day later (libfaketime): the killed night is finished with its own
// date and days, then the next night is drawn, as two runs that were never killed. A run
// killed before it kept its numbers drew no night: the next day's is then the only one.
TEST(DrawKilled, NextDayRerunFinishesThatNightFirst) {
  if (access("/usr/bin/strace", X_OK) != 0 || access(kFakeTime, R_OK) != 0)
    GTEST_SKIP() << "strace or libfaketime is not installed";
  const Today today = LocalToday();
  NodeDirectory reference;
  WriteNight(reference, today);
  ASSERT_EQ(Draw(reference, kRandom).exitCode, 0);
  ASSERT_EQ(Draw(reference, kTomorrowRandom, kTomorrow).exitCode, 0);
  const std::map<std::string, std::string> bothNights = NodeFiles(reference);
  NodeDirectory skipped;
  WriteNight(skipped, today);
  ASSERT_EQ(Draw(skipped, kTomorrowOnlyRandom, kTomorrow).exitCode, 0);
  const std::map<std::string, std::string> nextNightOnly = NodeFiles(skipped);
  ASSERT_NE(bothNights, nextNightOnly);

  int kills = 0;
  for (const char* call : kCalls) {
    for (int nth = 1;; ++nth) {
      ASSERT_LT(nth, 300) << call << ": the run never got past its kills";
      SCOPED_TRACE(std::string("killed at ") + call + " #" + std::to_string(nth));
      NodeDirectory node;
      WriteNight(node, today);
      if (Draw(node, kRandom, KilledAt(call, nth)).exitCode != kKilled) break;
      ++kills;
      const bool kept = NumbersKept(node, today);
      const RunResult rerun = Draw(node, kept ? kTomorrowRandom : kTomorrowOnlyRandom, kTomorrow);
      ASSERT_EQ(rerun.exitCode, 0) << rerun.errors << rerun.output;
      if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the test";
      EXPECT_EQ(NodeFiles(node), kept ? bothNights : nextNightOnly);
    }
  }
  EXPECT_GT(kills, 20);
}

}  // namespace
