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
std::map<std::string, std::string> NodeFiles(const NodeDirectory& node) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(node.path())) {
    const std::string name = entry.path().filename().string();
    files[name] = node.read(name);
    if (name == "NIGHT.DAT" && files[name].size() > 14) files[name].replace(10, 4, "____");
  }
  return files;
}

RunResult Draw(const NodeDirectory& node, const std::vector<std::string>& strace = {}) {
  std::vector<std::string> arguments = strace;
  arguments.push_back(ZGAME_SCRIPTED_RANDOM_BINARY);
  arguments.push_back("/P");
  setenv("ZGAME_TEST_RANDOM", kRandom, 1);
  // A sanitizer build's leak check cannot run under a tracer and would fail the run.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string saved = sanitizer != nullptr ? sanitizer : "";
  if (!strace.empty()) setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0").c_str(), 1);
  RunResult result = strace.empty() ? RunBinary(ZGAME_SCRIPTED_RANDOM_BINARY, node.path(), {"/P"})
                                    : RunBinary("/usr/bin/strace", node.path(), arguments);
  if (sanitizer != nullptr) {
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  unsetenv("ZGAME_TEST_RANDOM");
  return result;
}

constexpr int kKilled = 128 + 9;

TEST(DrawKilled, RerunFinishesTheNightAsIfNeverKilled) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const Today today = LocalToday();
  NodeDirectory reference;
  WriteNight(reference, today);
  ASSERT_EQ(Draw(reference).exitCode, 0);
  const std::map<std::string, std::string> expected = NodeFiles(reference);
  ASSERT_NE(expected.at("WINNERS.LOG").find("WINNER : Molly: "), std::string::npos);

  int kills = 0;
  for (const char* call : {"write", "pwrite64", "rename", "fsync", "fdatasync", "sync_file_range", "ftruncate",
                           "fchown", "fchmod", "unlink"}) {
    for (int nth = 1;; ++nth) {
      ASSERT_LT(nth, 300) << call << ": the run never got past its kills";
      SCOPED_TRACE(std::string("killed at ") + call + " #" + std::to_string(nth));
      NodeDirectory node;
      WriteNight(node, today);
      const RunResult killed = Draw(node, {"-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + call, "-e",
                                           std::string("inject=") + call + ":signal=SIGKILL:when=" + std::to_string(nth)});
      if (killed.exitCode != kKilled) {
        ASSERT_EQ(killed.exitCode, 0) << killed.errors;
        EXPECT_EQ(NodeFiles(node), expected);
        break;
      }
      ++kills;
      const RunResult rerun = Draw(node);
      ASSERT_EQ(rerun.exitCode, 0) << rerun.errors;
      if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the test";
      EXPECT_EQ(NodeFiles(node), expected);
    }
  }
  EXPECT_GT(kills, 20);
}

}  // namespace
