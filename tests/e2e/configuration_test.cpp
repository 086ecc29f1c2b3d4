// The sysop configures the lottery with `zgame /C`: keys from a script on standard input,
// and typed into the sysop's own terminal (a tmux pane).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/tmux_pane.h"

namespace {

// One key per byte; terminal sequences for the arrows and editing keys.
const std::string kEnter = "\r";
const std::string kBackspace = "\b";
const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kLeft = "\x1b[D";
const std::string kHome = "\x1b[H";
const std::string kDel = "\x1b[3~";

// Weekdays 4, 2, 6 (an "x" ignored first); dates 12, 28 (0 refused, 28 taken with Up),
// 23 (edited, ended with Down); amount n for question n, except question 1 (-99, the
// sign put in front with Home), 2 (1.5, not a number), 3 (123 with its first digit
// deleted) and 28 (12345).
std::string DialogKeys() {
  std::string keys = "x426";
  keys += kBackspace + "12" + kEnter;
  keys += kEnter + kUp;
  keys += kBackspace + "3" + kLeft + "2" + kDown;
  keys += kBackspace + "99" + kHome + "-" + kEnter;
  keys += kBackspace + "1.5" + kEnter;
  keys += kBackspace + "123" + kHome + kDel + kEnter;
  for (int n = 4; n <= 27; ++n) keys += kBackspace + std::to_string(n) + kEnter;
  keys += kBackspace + "12345" + kEnter;
  return keys;
}

// What that dialog writes.
const std::string kDialogFile{
    4, 12, 2, 28, 6, 23,
    // Daily Pick 3: q1 -99, q2 0, q7, q8
    '\x9d', '\xff', '\xff', '\xff', 0, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0,
    // Weekly Pick 3: q3 23, q4, q9, q10
    23, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0,
    // Monthly Pick 3: q5, q6, q11, q12
    5, 0, 0, 0, 6, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0,
    // Weekly Super JackPot: q13, q14, q17, q18
    13, 0, 0, 0, 14, 0, 0, 0, 17, 0, 0, 0, 18, 0, 0, 0,
    // Monthly Super JackPot: q15, q16, q19, q20
    15, 0, 0, 0, 16, 0, 0, 0, 19, 0, 0, 0, 20, 0, 0, 0,
    // Weekly Raffle: q21, q22, q25, q26
    21, 0, 0, 0, 22, 0, 0, 0, 25, 0, 0, 0, 26, 0, 0, 0,
    // Monthly Raffle: q23, q24, q27, q28 12345
    23, 0, 0, 0, 24, 0, 0, 0, 27, 0, 0, 0, 0x39, 0x30, 0, 0,
};

TEST(Configuration, ScriptedDialogWritesTheFile) {
  NodeDirectory node;

  const RunResult run = RunZgame(node.path(), {"/C"}, DialogKeys());

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(node.read("ZGAME.CFG"), kDialogFile);
  EXPECT_NE(run.output.find("Configuration complete."), std::string::npos) << run.output;
}

// Enter at every question keeps an existing configuration.
TEST(Configuration, EnterEverywhereKeepsTheFile) {
  NodeDirectory node;
  node.write("ZGAME.CFG", kDialogFile);

  const RunResult run = RunZgame(node.path(), {"/C"}, "426" + std::string(31, '\r'));

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(node.read("ZGAME.CFG"), kDialogFile);
}

// Input that ends before the last answer writes nothing, whether a file was there or not.
TEST(Configuration, InputEndingEarlyWritesNothing) {
  std::string keys = DialogKeys();
  keys.pop_back();  // the last Enter

  NodeDirectory fresh;
  const RunResult first = RunZgame(fresh.path(), {"/C"}, keys);
  EXPECT_NE(first.exitCode, 0);
  EXPECT_FALSE(fresh.exists("ZGAME.CFG"));

  NodeDirectory configured;
  const std::string before(118, '\0');  // the presets of a first run, so the keys fit
  configured.write("ZGAME.CFG", before);
  const RunResult second = RunZgame(configured.path(), {"/C"}, keys);
  EXPECT_NE(second.exitCode, 0);
  EXPECT_EQ(configured.read("ZGAME.CFG"), before);
}

TEST(Configuration, TheSysopAnswersOnHisTerminal) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  NodeDirectory node;
  const std::string exitFile = node.file("exit-code");
  TmuxPane pane("cd " + Quoted(node.path()) + " && LC_ALL=C.UTF-8 " + Quoted(ZGAME_BINARY) + " /C; echo $? > " +
                Quoted(exitFile));

  ASSERT_TRUE(pane.waitFor("Choose:")) << pane.capture();
  const std::string opening = pane.capture();
  EXPECT_NE(opening.find("DAZIZevude Configuration"), std::string::npos) << opening;
  EXPECT_NE(opening.find("On which day do you want weekly PICK 3 lotteries to be drawn?"), std::string::npos);
  EXPECT_NE(opening.find("   6 - Saturday"), std::string::npos);

  pane.type("x4");
  ASSERT_TRUE(pane.waitFor("Choose: 4")) << pane.capture();
  pane.type("26");
  ASSERT_TRUE(pane.waitFor("On which date of each month should monthly PICK 3 lotteries be drawn?")) << pane.capture();
  pane.keys("BSpace");
  pane.type("12");
  pane.keys("Enter Enter");
  ASSERT_TRUE(pane.waitFor("The date must be from 1 to 28!")) << pane.capture();
  pane.keys("Up");
  ASSERT_TRUE(pane.waitFor("monthly RAFFLE lotteries be drawn?")) << pane.capture();
  // 13, then the 1 overwritten by a 2 after Ins: 23.
  pane.keys("BSpace");
  pane.type("13");
  pane.keys("Home IC");
  pane.type("2");
  pane.keys("Down");
  ASSERT_TRUE(pane.waitFor("Time cost (number of minutes):")) << pane.capture();
  pane.keys("BSpace");
  pane.type("99");
  pane.keys("Home");
  pane.type("-");
  pane.keys("Enter BSpace");
  pane.type("1.5");
  pane.keys("Enter BSpace");
  pane.type("123");
  pane.keys("Home DC Enter");
  for (int n = 4; n <= 27; ++n) {
    pane.keys("BSpace");
    pane.type(std::to_string(n));
    pane.keys("Enter");
  }
  pane.keys("BSpace");
  pane.type("12345");

  ASSERT_TRUE(pane.waitFor("KB Prize (number of minutes): 12345")) << pane.capture();
  const std::string last = pane.capture();
  EXPECT_NE(last.find("What is the KB Prize for a winning MONTHLY RAFFLE Ticket?"), std::string::npos) << last;
  EXPECT_NE(last.find("What is the Time Prize (in minutes) for a winning MONTHLY RAFFLE Ticket?"), std::string::npos);
  EXPECT_NE(last.find("Prize (number of minutes): 27"), std::string::npos);
  EXPECT_FALSE(node.exists("ZGAME.CFG"));

  pane.keys("Enter");
  ASSERT_TRUE(pane.waitUntil([&](const std::string&) { return !node.read("exit-code").empty(); })) << pane.capture();
  EXPECT_EQ(node.read("exit-code"), "0\n");
  EXPECT_EQ(node.read("ZGAME.CFG"), kDialogFile);
}

}  // namespace
