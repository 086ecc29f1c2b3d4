// Tonight's bulletin as the nightly event leaves it for the BBS: the draw run of the
// scripted-random build over a node where every game is drawn tonight, a bulletin that
// cannot be written, and a run killed while it writes the bulletin.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "draw/bulletin_ansi.h"
#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "fakes/record_bytes.h"

namespace {

// Every game drawn tonight; the raffles with prices, so their pots show.
Bytes ConfigBytes(const Today& today) {
  // Narrowed to bytes first, since a braced list of uint8_t rejects an int that is not a constant.
  const auto weekday = static_cast<uint8_t>(today.weekday);
  const auto date = static_cast<uint8_t>(today.day);
  // The pairs are weekday then day of month, for Pick 3, Super JackPOT and Raffle in turn. With
  // today's values in all six, the weekly and the monthly draws fall due together, whatever day
  // the test runs.
  Bytes config{weekday, date, weekday, date, weekday, date};
  for (int kind = 1; kind <= 5; ++kind) Append(config, PriceBytes(0, 0, 0, 0));
  // A raffle pot is the base amount plus the ticket price times the tickets sold. Weekly: 100 + 2
  // x 10 = 120 minutes and 200 + 2 x 20 = 240 KBytes. Monthly: 40 + 3 x 3 = 49 minutes and 400 + 3
  // x 30 = 490 KBytes.
  return Cat({config, PriceBytes(10, 20, 100, 200), PriceBytes(3, 30, 40, 400)});
}

// Two weekly raffle tickets sold and three monthly ones; the draw picks 1001 and 1002, then
// the digits 123, 456, 789, 01234, 56789.
constexpr const char* kRandom = "1 2  1 2 3  4 5 6  7 8 9  0 1 2 3 4  5 6 7 8 9";

// Lays out the files the draw reads, and has to agree with kRandom, kConsole and TonightsBulletin:
// a ticket changed here changes the expected text in both of them. The day in the configuration
// must be the day of the run, so callers pass the date they compare with afterwards.
void WriteTonightsNode(const NodeDirectory& node, const Today& today) {
  node.write("ZGAME.CFG", ConfigBytes(today));
  // Two weekly and three monthly raffle tickets are sold, with 1002 and 1003 as the next numbers.
  // This matches the raffle tickets below, numbered from 1000 up to 1001 and 1002.
  node.write("GAMEDATA.DAT", CounterBytes(2, 3, 1002, 1003));
  // The second value is the ticket's state: 1 is waiting for its draw, 2 was processed earlier,
  // and 5 is dropped without a console line. Seen and Gone both hold the winning 123, so counting
  // either by mistake would show in the bulletin.
  node.write("TICKETS.DAT",
             Cat({TicketBytes("Dan", 1, 1, 0, 1, 10, "123"), TicketBytes("Rev", 1, 1, 0, 1, 10, "321"),
                  TicketBytes("J\x81rgen", 1, 1, 0, 1, 10, "123"), TicketBytes("Seen", 2, 1, 0, 1, 10, "123"),
                  TicketBytes("Gone", 5, 1, 0, 1, 10, "123"), TicketBytes("Wes", 1, 2, 0, 1, 10, "456"),
                  TicketBytes("Mona", 1, 3, 0, 1, 10, "000"), TicketBytes("Jack", 1, 4, 0, 1, 10, "01234"),
                  TicketBytes("Rafe", 1, 6, 1000, 10, 20, ""), TicketBytes("Dee", 1, 6, 1001, 10, 20, ""),
                  TicketBytes("Mo", 1, 7, 1000, 3, 30, ""), TicketBytes("Mia", 1, 7, 1001, 3, 30, ""),
                  TicketBytes("Max", 1, 7, 1002, 3, 30, "")}));
}

// The order is that of TICKETS.DAT. The console gets the name with byte 0x81 as UTF-8, while the
// bulletin keeps the single byte.
const std::vector<std::string> kConsole{"Please wait...Deleting Old Tickets...",
                                        "Please wait...Processing Tickets...",
                                        "Dan - Daily Pick 3 - 123 - Winner!",
                                        "Rev - Daily Pick 3 - 321 - Loser.",
                                        "J\xc3\xbcrgen - Daily Pick 3 - 123 - Winner!",
                                        "Seen - Already Processed.",
                                        "Wes - Weekly Pick 3 - 456 - Winner!",
                                        "Mona - Monthly Pick 3 - 000 - Loser.",
                                        "Jack - Weekly Super JackPOT - 01234 - Winner!",
                                        "Rafe - Weekly Raffle - Loser.",
                                        "Dee - Weekly Raffle - Winner!",
                                        "Mo - Monthly Raffle - Loser.",
                                        "Mia - Monthly Raffle - Loser.",
                                        "Max - Monthly Raffle - Winner!",
                                        "Done!"};

// Games appear in a fixed order, even one with no tickets such as the Monthly Super JackPOT. Only
// tickets processed tonight count: Daily Pick 3 has three, Dan, Rev and J\x81rgen, because Seen is
// already processed and Gone is deleted.
std::string TonightsBulletin(const Today& today) {
  const std::string rule(79, '\xc4');
  return "DAZIZevude Lottery Games - Winning Numbers of " + LongDateOf(today) + "\r\n" + rule +
         "\r\n"
         "\r\n"
         "Daily Pick 3 - winning numbers: 123\r\n"
         "   3 tickets evaluated, 2 winners\r\n"
         "   Winners: Dan, J\x81rgen\r\n"
         "Weekly Pick 3 - winning numbers: 456\r\n"
         "   1 ticket evaluated, 1 winner\r\n"
         "   Winner: Wes\r\n"
         "Monthly Pick 3 - winning numbers: 789\r\n"
         "   1 ticket evaluated, no winners\r\n"
         "Weekly Super JackPOT - winning numbers: 01234\r\n"
         "   1 ticket evaluated, 1 winner\r\n"
         "   Winner: Jack\r\n"
         "Monthly Super JackPOT - winning numbers: 56789\r\n"
         "   0 tickets evaluated, no winners\r\n"
         "Weekly Raffle - winning ticket: 1001\r\n"
         "   2 tickets evaluated, 1 winner\r\n"
         "   Winner: Dee\r\n"
         "   Pot paid: 120 minutes and 240 KBytes\r\n"
         "Monthly Raffle - winning ticket: 1002\r\n"
         "   3 tickets evaluated, 1 winner\r\n"
         "   Winner: Max\r\n"
         "   Pot paid: 49 minutes and 490 KBytes\r\n"
         "\r\n" +
         rule + "\r\n";
}

RunResult DrawRun(const NodeDirectory& node) {
  // The draw inherits its script through the environment, which is cleared after the run so that
  // later tests in this process do not pick it up.
  setenv("ZGAME_TEST_RANDOM", kRandom, 1);
  RunResult result = RunBinary(ZGAME_SCRIPTED_RANDOM_BINARY, node.path(), {"/P"});
  unsetenv("ZGAME_TEST_RANDOM");
  return result;
}

// A night of every game shows the numbers, the winners and the pots.
TEST(DrawBulletin, ShowsNumbersWinnersAndPots) {
  NodeDirectory node;
  const Today today = LocalToday();
  WriteTonightsNode(node, today);

  const RunResult result = DrawRun(node);
  // The configuration and the bulletin's heading both depend on the date, so a run across midnight
  // proves nothing either way.
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";

  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(OutputLines(result.output), kConsole);
  EXPECT_EQ(node.read("DRAW.TXT"), TonightsBulletin(today));
  bulletin_test::ExpectBulletinShape(node.read("DRAW.ANS"), node.read("DRAW.TXT"));
  // The temporary names must be gone once the bulletins stand under their final ones.
  EXPECT_FALSE(node.exists("DRAWANS!.TMP"));
  EXPECT_FALSE(node.exists("DRAWTXT!.TMP"));
}

// A bulletin that cannot be written leaves the run's end as on any night.
TEST(DrawBulletin, UnwritableBulletinEndsAsUsual) {
  NodeDirectory node;
  const Today today = LocalToday();
  WriteTonightsNode(node, today);
  // A directory under the final name makes the replacement fail, while DRAWTXT!.TMP itself can
  // still be created.
  std::filesystem::create_directory(node.file("DRAW.TXT"));

  const RunResult result = DrawRun(node);
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";

  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::vector<std::string> expected = kConsole;
  // The failure is reported just before the closing "Done!" line, and the exit code stays 0.
  expected.insert(expected.end() - 1, "Bulletin DRAW.TXT not written: run-time error 5: DRAWTXT!.TMP: Is a directory");
  EXPECT_EQ(OutputLines(result.output), expected);
  // The raffle counts are back at 0 and numbering restarts at 1000, so the draw itself was
  // completed.
  EXPECT_EQ(node.readBytes("GAMEDATA.DAT"), CounterBytes(0, 0, 1000, 1000));
  EXPECT_EQ(bulletin_test::StrippedOfWellFormedEscapes(node.read("DRAW.ANS")), TonightsBulletin(today));
}

// The run is killed the moment it starts the plain file: whatever it managed by then,
// DRAW.TXT holds last night's bulletin or tonight's, each whole.
TEST(DrawBulletin, KilledRunLeavesOneWholeBulletin) {
  NodeDirectory node;
  const Today today = LocalToday();
  WriteTonightsNode(node, today);
  // Longer than tonight's text, so a cut-off copy or a mixture of the two matches neither.
  const std::string lastNight = "Last night's bulletin.\r\n" + std::string(3000, '=') + "\r\n";
  node.write("DRAW.TXT", lastNight);

  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch is in place before the fork, so the creation of the temporary file cannot be missed.
  ASSERT_GE(inotify_add_watch(watch, node.path().c_str(), IN_CREATE), 0);

  setenv("ZGAME_TEST_RANDOM", kRandom, 1);
  const std::string output = node.path() + "/../draw-killed.stdout";
  // Started by hand because the test needs the process id while the draw is still running.
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(node.path().c_str()) != 0) _exit(126);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execl(ZGAME_SCRIPTED_RANDOM_BINARY, ZGAME_SCRIPTED_RANDOM_BINARY, "/P", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit keeps the child from running the test program's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  unsetenv("ZGAME_TEST_RANDOM");
  // Must precede any kill: with a pid of -1, kill would signal every process the user may signal.
  ASSERT_GT(pid, 0);

  bool killed = false;
  // Gives up after 200 rounds of at most 100 ms each, about 20 seconds.
  for (int waited = 0; !killed && waited < 200; ++waited) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    alignas(inotify_event) char events[4096];
    const ssize_t length = read(watch, events, sizeof events);
    // One read can return several events of different lengths, each a header followed by len bytes
    // of padded name.
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && std::string_view(event->name) == "DRAWTXT!.TMP") {
        // The child has not been waited for yet, so its pid cannot have been reused even if it has
        // already ended.
        kill(pid, SIGKILL);
        killed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  // Without this, a draw that hangs would block waitpid for good.
  if (!killed) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove(output);
  ASSERT_TRUE(killed) << "the run never started DRAW.TXT";
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";

  const std::string text = node.read("DRAW.TXT");
  // Both are accepted because the run goes on between the file's creation and the signal, and may
  // have replaced DRAW.TXT by then.
  EXPECT_TRUE(text == lastNight || text == TonightsBulletin(today)) << text;
  // The lottery's files were settled before the bulletin was begun.
  EXPECT_EQ(node.readBytes("GAMEDATA.DAT"), CounterBytes(0, 0, 1000, 1000));
}

}  // namespace
