// The sysop runs a local session (COM0) on his own terminal: the built door in a tmux pane,
// driven by keys typed into the pane, read back from what the pane shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/tmux_pane.h"
#include "fakes/record_bytes.h"

namespace {

TEST(LocalSession, TheSysopPlaysOnHisOwnTerminal) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  NodeDirectory node;
  node.write("DORINFO1.DEF",
             "Test BBS\r\nSysop\r\nOne\r\nCOM0\r\n38400 BAUD,N,8,1\r\n0\r\nJOE\r\nSYSOP\r\nSpringfield\r\n1\r\n255\r\n42\r\n");
  node.write("ZGAME.CFG", Cat({{3, 9, 5, 15, 0, 28}, Zeros(112)}));
  node.write("DEPOSIT.DAT", BankBytes("Joe Sysop", 90, 900, 0, 0));
  const std::string exitFile = node.file("exit-code");

  TmuxPane pane("cd " + Quoted(node.path()) + " && LC_ALL=C.UTF-8 " + Quoted(ZGAME_BINARY) + "; echo $? > " +
                Quoted(exitFile));

  ASSERT_TRUE(pane.waitFor("Loading...")) << pane.capture();
  const std::vector<std::string> banner = Rows(pane.capture());
  ASSERT_GE(banner.size(), 6u);
  EXPECT_EQ(banner[0], "DAZIZevude v1.0 - DADADadur Lottery Games");
  EXPECT_EQ(banner[1], "Linux edition, a native door for Linux BBSes");
  EXPECT_EQ(banner[3], "For use with Online DADADadur v2.7 & v3.4a/3.4b");

  ASSERT_TRUE(pane.waitFor("Select:")) << pane.capture();
  const std::vector<std::string> menu = Rows(pane.capture());
  ASSERT_EQ(menu.size(), 25u) << pane.capture();
  std::string separator;  // CP437 C4h as the terminal shows it
  for (int i = 0; i < 79; ++i) separator += "\u2500";
  EXPECT_EQ(menu[2], separator);
  EXPECT_EQ(menu[4], "[p] Purchase a lottery ticket");
  EXPECT_EQ(menu[13].substr(0, 8), "[42] Sel");
  EXPECT_TRUE(std::regex_search(menu[23], std::regex("^ Joe Sysop +Time Left: \\[000[0-9][0-9]\\]"))) << menu[23];

  // The colours reach the terminal: the title, the key letter and the text after it differ.
  const std::vector<std::string> coloured = Rows(pane.capture(true));
  ASSERT_GE(coloured.size(), 5u);
  EXPECT_NE(coloured[0].find("\x1b["), std::string::npos) << coloured[0];
  EXPECT_TRUE(std::regex_search(coloured[4], std::regex("\\[\x1b\\[[0-9;]*mp\x1b\\[[0-9;]*m\\]"))) << coloured[4];

  pane.keys("h");
  ASSERT_TRUE(pane.waitFor("DAZIZevude Help")) << pane.capture();
  ASSERT_TRUE(pane.waitFor("Press ENTER to continue...")) << pane.capture();
  pane.keys("Enter");
  ASSERT_TRUE(pane.waitFor("Select:")) << pane.capture();
  pane.keys("q");
  ASSERT_TRUE(pane.waitUntil([&](const std::string&) { return !node.read("exit-code").empty(); })) << pane.capture();

  EXPECT_EQ(node.read("exit-code"), "0\n");
}

// The local screens use the terminal's alternate screen; when they end, what the sysop last
// saw stays on the normal screen under the shell's own lines, as any program's output.
TEST(LocalSession, TheLastScreenStaysOnTheTerminal) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  NodeDirectory node;
  // The configuration dialog's answers, one key per byte, from a pipe: the screen is the pane.
  std::string keys = "560";
  for (const char* date : {"15", "20", "28"}) keys += std::string("\x1b") + date + "\r";
  for (int amount = 1; amount <= 28; ++amount) keys += "\x1b" + std::to_string(amount) + "\r";
  node.write("keys", keys);
  const std::string door = "LC_ALL=C.UTF-8 " + Quoted(ZGAME_BINARY) + " --dir " + Quoted(node.path());
  TmuxPane pane("echo 'the shell before the door'; " + door + " /C < " + Quoted(node.file("keys")) + "; " + door +
                " /P; echo \"both ended: $?\"; exec sleep 60");

  ASSERT_TRUE(pane.waitFor("both ended: 0")) << pane.captureAll();
  const std::vector<std::string> rows = Rows(pane.captureAll());
  const auto at = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) - rows.begin(); };
  const std::ptrdiff_t shell = at("the shell before the door");
  const std::ptrdiff_t prize = at("KB Prize (number of minutes): 28");
  const std::ptrdiff_t complete = at("Configuration complete.");
  const std::ptrdiff_t deleting = at("Please wait...Deleting Old Tickets...");
  const std::ptrdiff_t done = at("Done!");
  const std::ptrdiff_t ended = at("both ended: 0");
  EXPECT_EQ(shell, 0) << pane.captureAll();
  // The dialog's last screen, then the draw's report, each as it stood, in the order they ran.
  EXPECT_LT(shell, prize) << pane.captureAll();
  EXPECT_EQ(complete, prize + 1) << pane.captureAll();
  EXPECT_LT(complete, deleting) << pane.captureAll();
  EXPECT_EQ(rows[deleting + 1], "Please wait...Processing Tickets...") << pane.captureAll();
  EXPECT_EQ(done, deleting + 2) << pane.captureAll();
  EXPECT_EQ(ended, done + 1) << pane.captureAll();
}

// A terminal smaller than 80 x 25 gives its last line (or the one under row 25) to a note
// saying so, shown once; the door's rows above it are drawn as they are.
TEST(LocalSession, ASmallTerminalSaysItNeeds80By25) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  struct Size {
    int columns;
    int rows;
    int noteRow;  // 0-based
  };
  for (const Size size : {Size{80, 20, 19}, Size{60, 30, 25}}) {
    const std::string shown = std::to_string(size.columns) + " x " + std::to_string(size.rows);
    SCOPED_TRACE(shown);
    NodeDirectory node;
    node.write("DORINFO1.DEF", "Test BBS\r\nSysop\r\nOne\r\nCOM0\r\n38400 BAUD,N,8,1\r\n0\r\nJOE\r\nSYSOP\r\nSpringfield\r\n1\r\n"
                               "255\r\n42\r\n");
    node.write("ZGAME.CFG", Cat({{3, 9, 5, 15, 0, 28}, Zeros(112)}));
    node.write("DEPOSIT.DAT", BankBytes("Joe Sysop", 90, 900, 0, 0));
    TmuxPane pane("cd " + Quoted(node.path()) + " && LC_ALL=C.UTF-8 " + Quoted(ZGAME_BINARY) + "; exec sleep 60",
                  size.columns, size.rows);
    ASSERT_TRUE(pane.waitFor("Select:")) << pane.capture();
    const std::string note = "zgame needs an 80 x 25 terminal; this one is " + shown;
    const std::vector<std::string> rows = Rows(pane.capture());
    ASSERT_GT(rows.size(), static_cast<size_t>(size.noteRow)) << pane.capture();
    EXPECT_EQ(rows[size.noteRow], note) << pane.capture();
    EXPECT_EQ(rows[0], std::string("DAZIZevude v1.0 - DADADadur Lottery Games").substr(0, size.columns));
    const std::string all = pane.capture();
    EXPECT_EQ(all.find(note), all.rfind(note)) << all;
  }
}

// Without UTF-8 the last picture keeps the terminal's own line set for the box glyphs
// (tmux shows its cells as the VT100 letters, inside SO ... SI with capture-pane -e).
TEST(LocalSession, TheLastScreenKeepsTheLineSetWithoutUtf8) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  NodeDirectory node;
  node.write("DORINFO1.DEF",
             "Test BBS\r\nSysop\r\nOne\r\nCOM0\r\n38400 BAUD,N,8,1\r\n0\r\nJOE\r\nSYSOP\r\nSpringfield\r\n1\r\n255\r\n42\r\n");
  node.write("ZGAME.CFG", Cat({{3, 9, 5, 15, 0, 28}, Zeros(112)}));
  node.write("DEPOSIT.DAT", BankBytes("Joe Sysop", 90, 900, 0, 0));
  TmuxPane pane("echo 'the shell before the door'; cd " + Quoted(node.path()) + " && LC_ALL=C " + Quoted(ZGAME_BINARY) +
                "; echo \"ended: $?\"; exec sleep 60");
  ASSERT_TRUE(pane.waitFor("Select:")) << pane.capture();
  pane.keys("C-c");
  ASSERT_TRUE(pane.waitFor("ended: 255")) << pane.capture();
  const std::vector<std::string> rows = Rows(pane.captureAll(true));
  ASSERT_GE(rows.size(), 4u) << pane.captureAll();
  EXPECT_EQ(rows[0], "the shell before the door");
  EXPECT_EQ(rows[1], "DAZIZevude v1.0 - DADADadur Lottery Games");
  EXPECT_EQ(rows[3].rfind("\x0e" + std::string(79, 'q'), 0), 0u) << rows[3];
}

}  // namespace
