// The built door and a caller's line as it really behaves: keys typed ahead before a
// hang-up, a caller who stops reading, cursor keys and telnet commands where a menu waits.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "e2e/harness.h"
#include "e2e/scripted_caller.h"
#include "fakes/record_bytes.h"

namespace {

// John Doe on COM1 with 60 minutes; Pick 3 costs 5 minutes, a Weekly Raffle ticket 3.
class CallerLineE2e : public ::testing::Test {
 protected:
  CallerLineE2e() {
    node.write("DORINFO1.DEF",
               "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nSpringfield\r\n1\r\n20\r\n60\r\n");
    node.write("ZGAME.CFG", Cat({{3, 15, 5, 20, 6, 28}, PriceBytes(5, 50, 100, 1000), PriceBytes(1, 10, 0, 0),
                                 PriceBytes(1, 10, 0, 0), PriceBytes(2, 20, 0, 0), PriceBytes(2, 20, 0, 0),
                                 PriceBytes(3, 30, 0, 0), PriceBytes(4, 40, 0, 0)}));
    node.write("DEPOSIT.DAT", BankBytes("John Doe", 100, 1000, 0x44, 0));
    node.write("DEPOSIT.SEC", LimitBytes(20, 500, 5000, 0, 0));
    node.write("DEPOSIT.CFG", Bytes(304, 0x55));
    node.write("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
    node.write("TICKETS.DAT", "");
    // Ten minutes won and not yet moved to the bank.
    node.write("USERDATA.DAT", AccountBytes("John Doe", 0, 10, 0, 0, 10, 0));
  }

  NodeDirectory node;
};

// Synchronet's socket mode: standard input and output are /dev/null and DOOR32.SYS line 2
// names the descriptor of the caller's socket. The caller buys a ticket and quits there;
// another hangs up there.
TEST_F(CallerLineE2e, SocketNamedByDoor32) {
  constexpr int kSocket = 7;
  node.write("DOOR32.SYS", "2\r\n7\r\n38400\r\nTest BBS\r\n1\r\njohn doe\r\nJohnny\r\n20\r\n60\r\n1\r\n3\r\n");
  const LineOptions handed{.binary = "", .doorSendBufferBytes = 0, .errorsOnLine = false, .handedDescriptor = kSocket};
  {
    CallerConnection caller(node.path(), {"--dropfile", "DOOR32.SYS"}, handed);
    ASSERT_TRUE(caller.buyPick3AndQuit()) << caller.received();
    EXPECT_EQ(caller.wait(), 0) << caller.errors();
    EXPECT_NE(caller.received().find("Returning to the BBS"), std::string::npos);
    EXPECT_EQ(node.read("TICKETS.DAT").size(), 57u);
  }
  {
    CallerConnection caller(node.path(), {"--dropfile", "DOOR32.SYS"}, handed);
    ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
    caller.hangUp();
    EXPECT_EQ(caller.wait(), 5) << caller.errors();
  }
  EXPECT_EQ(node.read("TICKETS.DAT").size(), 57u);
}

TEST_F(CallerLineE2e, TypedAheadOfAHangUpBuysNothing) {
  CallerConnection caller(node.path());
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  // The door is held still while twenty raffle purchases and the hang-up reach its line, so
  // all of them are waiting when it next looks.
  ASSERT_EQ(kill(caller.pid(), SIGSTOP), 0);
  std::string purchases = "p";
  for (int i = 0; i < 20; ++i) purchases += "cw\r";
  caller.send(purchases);
  caller.hangUp();
  ASSERT_EQ(kill(caller.pid(), SIGCONT), 0);

  EXPECT_EQ(caller.wait(10000), 5) << caller.errors();
  EXPECT_EQ(node.read("TICKETS.DAT"), "");
  EXPECT_EQ(node.readBytes("DEPOSIT.DAT"), BankBytes("John Doe", 100, 1000, 0x44, 0));
  EXPECT_EQ(node.readBytes("GAMEDATA.DAT"), CounterBytes(0, 0, 1000, 1000));
}

// A caller who stops reading is a lost carrier once the stall limit has passed.
TEST_F(CallerLineE2e, StalledReaderIsLostCarrier) {
  // A small socket buffer fills after a few screens; this build gives up after 2 seconds.
  CallerConnection caller(node.path(), {"--node", "1"}, LineOptions{.binary = ZGAME_SHORT_STALL_BINARY, .doorSendBufferBytes = 4096, .errorsOnLine = false});
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  std::string screens;
  for (int i = 0; i < 60; ++i) screens += "i\r";
  caller.send(screens);  // and reads no more

  // Watch for the end without reaping it or reading the line.
  siginfo_t info{};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    info.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(caller.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(info.si_pid, 0) << "the door still holds the node";
  EXPECT_EQ(caller.wait(), 5) << caller.errors();
  EXPECT_NE(node.read("ZGAME.LOG").find(" 1 door end: exit 5, output stalled, the caller does not read\n"),
            std::string::npos)
      << node.read("ZGAME.LOG");
}

// Bytes a caller's terminal sends that are no keys for any menu here.
struct Noise {
  const char* what;
  std::string bytes;
};

const Noise kNoises[] = {
    {"cursor and function keys",
     "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOB\x1bOC\x1bOD\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1bOP\x1b[15~\x1b[1;5C"},
    // Terminal type "ANSI" and a window of 80 (a "P") by 24: letters the menus offer.
    {"telnet negotiation", "\xff\xfb\x18\xff\xfd\x01\xff\xfa\x18" + std::string(1, '\0') + "ANSI\xff\xf0\xff\xfa\x1f" +
                               std::string(1, '\0') + "P" + std::string(1, '\0') + "\x18\xff\xf0\xff\xf1"},
};

void PrintTo(const Noise& noise, std::ostream* out) { *out << noise.what; }

class MenuNoiseE2e : public CallerLineE2e, public ::testing::WithParamInterface<Noise> {};

// The caller's noise at each prompt of a purchase, a review, a transfer (in the middle of
// the typed amount too), the information screen and the way out: nothing comes back for
// it, and the walk and the files are as if it had never been typed.
TEST_P(MenuNoiseE2e, IsIgnoredAtEveryPrompt) {
  ScriptedCaller caller(node);
  CallerConnection& line = caller.connection();
  const std::pair<const char*, const char*> walk[] = {
      {"Select:", "p"},         {"Select a game:", "a"}, {"(d,w,m): ", "d"},
      {"1st number: ", "1"},    {"2nd number: ", "2"},   {"3rd number: ", "3"},
      {"Correct? [y,n]: ", "y"}, {"Press ENTER to continue...", "\r"},
      {"Select a game:", "-"},  {"Select:", "r"},        {"Press ENTER to continue...", "\r"},
      {"Select:", "t"},         {"want to transfer: ", "7"}, {"7", "\r"},
      {"Press ENTER to continue...", "\r"},               {"Select:", "i"},
      {"Press ENTER to continue...", "\r"},               {"Select:", "q"},
  };
  for (const auto& [prompt, key] : walk) {
    caller.after(prompt, "");
    if (HasFatalFailure()) return;
    line.waitFor("\x01 never sent", 150);  // the rest of the prompt's own bytes
    const size_t quiet = line.received().size();
    line.send(GetParam().bytes);
    line.waitFor("\x01 never sent", 300);
    EXPECT_EQ(line.receivedSince(quiet), "") << GetParam().what << " at " << prompt;
    line.send(key);
  }
  EXPECT_EQ(line.wait(), 0) << line.errors();
  EXPECT_EQ(node.readBytes("TICKETS.DAT"), TicketBytes("John Doe", 1, 1, 0, 5, 50, "123"));
  EXPECT_EQ(node.readBytes("DEPOSIT.DAT"), BankBytes("John Doe", 102, 950, 0x44, 0));
  EXPECT_EQ(node.readBytes("USERDATA.DAT"), AccountBytes("John Doe", 5, 10, 50, 0, 3, 0));
}

INSTANTIATE_TEST_SUITE_P(Noises, MenuNoiseE2e, ::testing::ValuesIn(kNoises),
                         [](const ::testing::TestParamInfo<Noise>& info) {
                           return info.index == 0 ? std::string("CursorKeys") : std::string("TelnetCommands");
                         });

}  // namespace
