// The nightly event as a sysop's batch file runs it: `zgame /P` in the node directory,
// standard output to a log file.

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
