// The nightly event as a sysop's batch file runs it: `zgame /P` in the node directory,
// standard output to a log file.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "fakes/record_bytes.h"

namespace {

Bytes ConfigBytes(const Today& today) {
  Bytes config;
  config.push_back(static_cast<uint8_t>((today.weekday + 1) % 7));  // weekly Pick 3: tomorrow
  config.push_back(static_cast<uint8_t>(today.day % 28 + 1));        // monthly Pick 3: not today
  config.push_back(static_cast<uint8_t>((today.weekday + 1) % 7));  // weekly JackPOT: tomorrow
  config.push_back(static_cast<uint8_t>(today.day % 28 + 1));        // monthly JackPOT: not today
  config.push_back(static_cast<uint8_t>(today.weekday));             // weekly Raffle: tonight
  config.push_back(static_cast<uint8_t>(today.day % 28 + 1));        // monthly Raffle: not today
  for (int kind = 1; kind <= 7; ++kind) Append(config, kind == 6 ? PriceBytes(10, 20, 100, 200) : Zeros(16));
  return config;
}

TEST(DrawRun, SettlesTonightAndLogsTheWinner) {
  NodeDirectory node;
  const Today today = LocalToday();
  node.write("ZGAME.CFG", ConfigBytes(today));
  node.write("GAMEDATA.DAT", CounterBytes(1, 4, 1001, 1004));
  // One weekly raffle ticket sold: it wins whatever is drawn. The J\x81rgen ticket's game
  // is drawn tomorrow; the others were drawn or reviewed before.
  node.write("TICKETS.DAT", Cat({TicketBytes("Gone", 3, 1, 0, 1, 1, "111"),
                                 TicketBytes("Rafe", 1, 6, 1000, 10, 20, ""),
                                 TicketBytes("J\x81rgen", 1, 2, 0, 2, 3, "123"),
                                 TicketBytes("Seen", 2, 1, 0, 1, 1, "456"),
                                 TicketBytes("Paid", 5, 7, 1000, 7, 7, ""),
                                 TicketBytes("Won", 4, 4, 0, 5, 5, "98765")}));

  const RunResult result = RunZgame(node.path(), {"/P"});
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";

  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(OutputLines(result.output),
            (std::vector<std::string>{"Please wait...Deleting Old Tickets...", "Please wait...Processing Tickets...",
                                      "Rafe - Weekly Raffle - Winner!",
                                      "J\xc3\xbcrgen - Weekly Pick 3 - 123 - Not Processed Today.",
                                      "Seen - Already Processed.", "Won - Already Processed.", "Done!"}));
  EXPECT_EQ(node.readBytes("TICKETS.DAT"), Cat({TicketBytes("Rafe", 4, 6, 1000, 1 * 10 + 100, 1 * 20 + 200, ""),
                                                TicketBytes("J\x81rgen", 1, 2, 0, 2, 3, "123"),
                                                TicketBytes("Seen", 2, 1, 0, 1, 1, "456"),
                                                TicketBytes("Won", 4, 4, 0, 5, 5, "98765")}));
  EXPECT_EQ(node.readBytes("GAMEDATA.DAT"), CounterBytes(0, 4, 1000, 1004));
  EXPECT_FALSE(node.exists("TEMPDEL!.DAT"));

  const std::vector<std::string> log = OutputLines(node.read("WINNERS.LOG"));
  ASSERT_EQ(log.size(), 3u);
  const std::string created = "DAZIZevude v1.0 log file created at ";
  EXPECT_EQ(log[0].substr(0, created.size()), created);
  EXPECT_EQ(log[0].substr(created.size() + 8), " on " + LongDateOf(today));  // after the hh:mm:ss
  EXPECT_EQ(log[1], std::string(80, '\xc4'));
  EXPECT_EQ(log[2], LongDateOf(today) + ": WINNER : Rafe: Weekly Raffle : TicketNumber: 1000");
  EXPECT_EQ(node.read("WINNERS.LOG").back(), '\n');
}

// A run on a door directory logs the draw with what it purged, evaluated and won.
TEST(DrawRun, DoorDirectoryRunLogsTheDraw) {
  NodeDirectory elsewhere;
  NodeDirectory node;
  const Today today = LocalToday();
  node.write("ZGAME.CFG", ConfigBytes(today));
  node.write("GAMEDATA.DAT", CounterBytes(1, 4, 1001, 1004));
  // Two finished tickets go; tonight's raffle ticket wins; one won before and is no winner
  // of this run; one waits for tomorrow.
  node.write("TICKETS.DAT", Cat({TicketBytes("Gone", 3, 1, 0, 1, 1, "111"),
                                 TicketBytes("Rafe", 1, 6, 1000, 10, 20, ""),
                                 TicketBytes("J\x81rgen", 1, 2, 0, 2, 3, "123"),
                                 TicketBytes("Paid", 5, 7, 1000, 7, 7, ""),
                                 TicketBytes("Won", 4, 4, 0, 5, 5, "98765")}));

  const RunResult result = RunZgame(elsewhere.path(), {"--dir", node.path(), "/P"});
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";

  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::vector<std::string> events;
  for (const std::string& line : OutputLines(node.read("ZGAME.LOG"))) events.push_back(line.substr(20));
  EXPECT_EQ(events, (std::vector<std::string>{"- draw start",
                                              "- draw finished: 2 tickets purged, 1 tickets evaluated, 1 winners",
                                              "- draw end: exit 0, draw done"}));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// Without the counters file the run ends with run-time error 2, after the purge.
TEST(DrawRun, MissingCountersIsError2) {
  NodeDirectory node;
  node.write("TICKETS.DAT", Cat({TicketBytes("Gone", 5, 1, 0, 1, 1, "111"), TicketBytes("Ann", 1, 1, 0, 1, 1, "123")}));

  const RunResult result = RunZgame(node.path(), {"/p"});

  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.errors.find("GAMEDATA.DAT"), std::string::npos) << result.errors;
  const std::vector<std::string> shown = OutputLines(result.output);
  ASSERT_GE(shown.size(), 2u) << result.output;
  EXPECT_EQ(shown[0], "Please wait...Deleting Old Tickets...");
  EXPECT_EQ(shown[1], "Please wait...Processing Tickets...");
  EXPECT_EQ(node.readBytes("TICKETS.DAT"), TicketBytes("Ann", 1, 1, 0, 1, 1, "123"));
  EXPECT_FALSE(node.exists("GAMEDATA.DAT"));
  EXPECT_FALSE(node.exists("WINNERS.LOG"));
}

// A report piped to a reader that never reads: the run gives up its report after the
// line's stall limit (two seconds in this build) and finishes the draw, so the game lock
// is not held for the reader.
TEST(DrawRun, StalledReportReaderDoesNotHoldTheDraw) {
  NodeDirectory node;
  node.write("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
  Bytes tickets;
  for (int i = 0; i < 6000; ++i) Append(tickets, TicketBytes("Caller " + std::to_string(i), 1, 1, 0, 1, 1, "123"));
  node.write("TICKETS.DAT", tickets);

  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(node.path().c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0) _exit(126);
    dup2(in, 0);
    dup2(pipeEnds[1], 1);
    dup2(in, 2);
    execl(ZGAME_SHORT_STALL_BINARY, ZGAME_SHORT_STALL_BINARY, "/P", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  ASSERT_GT(pid, 0);
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; ended == 0 && waited < 300; ++waited) {  // 30 s at most
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(pipeEnds[0]);  // never read
  ASSERT_NE(ended, 0) << "the draw waited for its report's reader";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Bytes settled = node.readBytes("TICKETS.DAT");
  ASSERT_EQ(settled.size(), tickets.size());
  int waiting = 0;
  for (std::size_t at = 37; at < settled.size(); at += 57) waiting += settled[at] != 2 && settled[at] != 4;
  EXPECT_EQ(waiting, 0) << "tickets left unsettled";
}

// Without ZGAME.CFG the draw still runs, on the default days, and says the lottery is not
// configured; a second run that night draws nothing, says so and changes no file.
TEST(DrawRun, UnconfiguredThenSecondRun) {
  NodeDirectory elsewhere;
  NodeDirectory node;
  const Today today = LocalToday();
  node.write("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
  node.write("TICKETS.DAT", TicketBytes("Ann", 1, 1, 0, 1, 1, "123"));

  const RunResult first = RunZgame(elsewhere.path(), {"--dir", node.path(), "/P"});
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  const std::string note = "The lottery is not configured (no ZGAME.CFG): drawn on the default days.";
  const std::vector<std::string> shown = OutputLines(first.output);
  ASSERT_EQ(shown.size(), 5u) << first.output;
  EXPECT_EQ(shown[3], "Done!");
  EXPECT_EQ(shown[4], note);

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(node.path()))
    if (entry.path().filename() != "ZGAME.LOG") files.push_back(entry.path().filename().string() + node.read(entry.path().filename().string()));
  const RunResult second = RunZgame(elsewhere.path(), {"--dir", node.path(), "/P"});
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the test";
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  const std::string done = "The draw of " + LongDateOf(today) + " is done: nothing drawn, no file changed.";
  EXPECT_EQ(OutputLines(second.output), (std::vector<std::string>{done, note}));
  std::vector<std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(node.path()))
    if (entry.path().filename() != "ZGAME.LOG") after.push_back(entry.path().filename().string() + node.read(entry.path().filename().string()));
  std::sort(files.begin(), files.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, files);

  std::vector<std::string> events;
  for (const std::string& line : OutputLines(node.read("ZGAME.LOG"))) events.push_back(line.substr(20));
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[2], "- draw " + note);
  EXPECT_EQ(events[5], "- draw " + done);
  EXPECT_EQ(events[6], "- draw finished: 0 tickets purged, 0 tickets evaluated, 0 winners");
  EXPECT_EQ(events[7], "- draw " + note);
}

}  // namespace
