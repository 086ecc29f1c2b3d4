// The demo node as a newcomer meets it: made by scripts/make-demo-node.sh from the built
// binaries, then the door started in it on a terminal (a tmux pane of its own server) and
// walked through its menus by keys typed into the pane, read back from what the pane shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/tmux_pane.h"
#include "fakes/record_bytes.h"

namespace {

// Takes a string rather than a char because the line character is three bytes in UTF-8: 79 repeats
// make 237 bytes but 79 columns. A count of zero or less gives an empty string.
std::string Repeat(std::string_view piece, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += piece;
  return all;
}

// An expected screen: 25 rows as capture-pane prints them (trailing blanks dropped). "@@"
// in a row stands for the two digits of the minutes left, 60 or, once a clock minute has
// passed, 59.
using Screen = std::vector<std::string>;

// Without "@@" the rows must be equal. With it, the expected "[@@] Select:" accepts "[60] Select:"
// and "[59] Select:" but not "[58] Select:". The lengths are compared first, which keeps every
// substr below within the shown row. Only the first "@@" of a row is treated as a placeholder.
bool RowMatches(const std::string& shown, const std::string& expected) {
  const std::size_t at = expected.find("@@");
  if (at == std::string::npos) return shown == expected;
  if (shown.size() != expected.size()) return false;
  const std::string minutes = shown.substr(at, 2);
  return (minutes == "60" || minutes == "59") && shown.substr(0, at) == expected.substr(0, at) &&
         shown.substr(at + 2) == expected.substr(at + 2);
}

// The row counts must agree before rows are compared, so a capture of another height never matches
// and the index stays valid for both lists.
bool ScreenMatches(const std::vector<std::string>& shown, const Screen& expected) {
  if (shown.size() != expected.size()) return false;
  for (std::size_t row = 0; row < shown.size(); ++row)
    if (!RowMatches(shown[row], expected[row])) return false;
  return true;
}

// Rows 0 .. top.size()-1 as given, blank rows down to the status line on row 24 (index 23).
Screen WithStatusLine(std::vector<std::string> top) {
  // Pads with empty rows, and would drop whatever lies beyond the 23rd, so a screen's own text
  // must fit in 23 rows.
  top.resize(23);
  // 12 characters, 49 blanks and 18 characters make 79 columns. The label begins at index 61, the
  // bracket is at 72, the five digits fill 73 to 77 and the closing bracket is at 78; the colour
  // checks in the test rely on these positions.
  top.push_back(" Demo Caller" + std::string(49, ' ') + "Time Left: [000@@]");
  top.push_back("");
  return top;
}

// One cell of a `capture-pane -e` row: its character (UTF-8) and its colours as ANSI colour
// numbers, 0..7 plus 8 when bright (bold), -1 for the terminal's default.
struct Cell {
  // A string, since one character on the screen may take several bytes.
  std::string glyph;
  int foreground = -1;
  int background = -1;
};

// The cells of every row of a `capture-pane -e` capture. tmux writes only the changes from
// the cell before, across row ends too, so the colours carry over from row to row.
std::vector<std::vector<Cell>> CellRows(const std::string& capture) {
  std::vector<std::vector<Cell>> rows;
  // Declared outside the row loop so that a colour set in one row still holds at the start of the
  // next.
  int foreground = -1, background = -1;
  bool bold = false;
  std::istringstream lines(capture);
  for (std::string row; std::getline(lines, row);) {
    std::vector<Cell>& cells = rows.emplace_back();
    for (std::size_t i = 0; i < row.size();) {
      // Each such sequence is taken to be a colour setting that ends in "m". It changes the
      // current colours and adds no cell, so cell indexes stay equal to screen columns for
      // characters one column wide.
      if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
        const std::size_t end = row.find('m', i);
        if (end == std::string::npos) break;
        std::istringstream parameters(row.substr(i + 2, end - i - 2));
        // The numbers are applied from left to right: "0;1;36" first clears everything, then sets
        // bold and cyan, which comes out as 14. An empty field before a semicolon counts as 0.
        for (std::string parameter; std::getline(parameters, parameter, ';');) {
          const int code = parameter.empty() ? 0 : std::stoi(parameter);
          if (code == 0) foreground = background = -1, bold = false;
          if (code == 1) bold = true;
          if (code == 22) bold = false;
          if (code >= 30 && code <= 37) foreground = code - 30;
          // The direct bright codes lead to the same numbers as bold with a basic colour: 96 gives
          // 14, just as bold with 36 does.
          if (code >= 90 && code <= 97) foreground = code - 90 + 8;
          if (code == 39) foreground = -1;
          if (code >= 40 && code <= 47) background = code - 40;
          if (code == 49) background = -1;
        }
        i = end + 1;
        continue;
      }
      // Bytes of the form 10xxxxxx continue a UTF-8 character, so the three bytes of the line
      // character become one cell. The first byte is taken whatever it is, so the loop always
      // moves on.
      std::size_t length = 1;
      while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xc0) == 0x80) ++length;
      // Brightness is worked out per cell, not when the code is read, because bold may arrive
      // before or after the colour: "1;33" and "33;1" both give 11. The default -1 and colours
      // that are already bright stay as they are, and bold does not touch the background.
      const int shownForeground = foreground >= 0 && foreground < 8 && bold ? foreground + 8 : foreground;
      cells.push_back({row.substr(i, length), shownForeground, background});
      i += length;
    }
  }
  return rows;
}

// The bright values are the basic ones plus 8, as CellRows reports them: cyan 6 becomes 14.
constexpr int kBlue = 4, kRed = 1, kLightGrey = 7, kCyan = 6, kBrightCyan = 14, kBrightYellow = 11,
              kBrightWhite = 15, kBrightRed = 9;

// Waits until the pane shows `expected` whole; on a time-out reports the rows that differ.
void ExpectScreen(TmuxPane& pane, const Screen& expected, std::string_view what) {
  // The whole screen is compared again on each try, so a half-drawn one just means another wait.
  if (pane.waitUntil([&](const std::string& shown) { return ScreenMatches(Rows(shown), expected); })) return;
  // A fresh capture taken after the wait has ended, so it may differ from the last one compared.
  // The failure below is therefore recorded even if no single row differs.
  const std::string capture = pane.capture();
  const std::vector<std::string> shown = Rows(capture);
  ADD_FAILURE() << what << " never appeared; the pane shows:\n" << capture;
  // Stops at the shorter list, since a wrong number of rows may be the very reason for the
  // mismatch. These failures are not fatal, and the test goes on to its next step.
  for (std::size_t row = 0; row < expected.size() && row < shown.size(); ++row)
    EXPECT_TRUE(RowMatches(shown[row], expected[row])) << what << ", row " << row + 1 << ":\n  shown    \""
                                                       << shown[row] << "\"\n  expected \"" << expected[row] << "\"";
}

// Must stay above the screens: they are built from it at start-up, in the order in which they are
// written.
const std::string kLine = "\u2500";  // CP437 C4h as the terminal shows it

// The minutes appear both in the prompt and in the status line. Each row is matched by itself, so
// a capture taken while the minute changes may show 60 in one and 59 in the other.
const Screen kMainMenu = WithStatusLine({
    "DAZIZevude v1.0 - DADADadur Lottery Games",
    "Linux edition, a native door for Linux BBSes",
    Repeat(kLine, 79),
    "",
    "[p] Purchase a lottery ticket",
    "[r] Review your ticket(s) (Check here for WINNERS!)",
    "[i] Information",
    "[a] Account status",
    "[t] Transfer time/KB to your DADADadur account",
    "[h] Help",
    "",
    "[q] Quit",
    "",
    "[@@] Select:",
});

// The line here is as long as the heading, 51 columns, where the other screens use 79.
const Screen kInformation = WithStatusLine({
    "DAZIZevude Lottery Games - Statistics & Information",
    Repeat(kLine, 51),
    "",
    "Weekly Pick 3 winning numbers are drawn every Friday",
    "Weekly Super JackPOT winning numbers are drawn every Saturday",
    "Weekly Raffle winning numbers are drawn every Sunday",
    "",
    "Monthly Pick 3 winning numbers are drawn on day #15 of each month.",
    "Monthly Super JackPOT winning numbers are drawn on day #20 of each month.",
    "Monthly Raffle winning numbers are drawn on day #28 of each month.",
    "",
    "There have been 0 Weekly Raffle tickets sold for the upcoming draw.",
    "There have been 0 Monthly Raffle tickets sold for the upcoming draw.",
    "",
    "",
    "Press ENTER to continue...",
});

// These balances come from the bank record of the demo node, unlike the zeros of the account
// status, which belong to the lottery account. Nothing is bought during the walk, so the same
// screen is expected on each return.
const Screen kPurchaseMenu = WithStatusLine({
    "Purchase Ticket",
    Repeat(kLine, 79),
    "Your Bank Account:",
    "     Time Balance: 120 minute(s)",
    "       KB Balance: 1000 KByte(s)",
    "",
    "Available Games:",
    "",
    "    [a] Pick 3",
    "    [b] Super JackPOT",
    "    [c] Raffle",
    "    [d] Ticket Prices/Prizes",
    "",
    "    [h] Help",
    "",
    "    [-] Main Menu",
    "",
    "[@@] Select a game:",
});

// The blanks in front differ, 17 and 16, so that the colons of both labels stand in one column.
std::vector<std::string> PriceLines(const std::string& heading, const std::string& cost, const std::string& prize) {
  return {heading, "                 Cost: " + cost, "                Prize: " + prize};
}

// Five kinds of three rows and the prompt make 16 rows; WithStatusLine supplies the blank ones
// below them.
Screen PricesPageOne() {
  std::vector<std::string> rows;
  for (const auto& kind : {PriceLines("Pick 3: Daily Tickets:", "5 minute(s) and 20 KByte(s)",
                                      "100 minute(s) and 500 KByte(s)"),
                           PriceLines("Pick 3: Weekly Tickets:", "10 minute(s) and 50 KByte(s)",
                                      "200 minute(s) and 1000 KByte(s)"),
                           PriceLines("Pick 3: Monthly Tickets:", "15 minute(s) and 80 KByte(s)",
                                      "400 minute(s) and 2000 KByte(s)"),
                           PriceLines("Super JackPOT: Weekly Tickets:", "10 minute(s) and 40 KByte(s)",
                                      "500 minute(s) and 2500 KByte(s)"),
                           PriceLines("Super JackPOT: Monthly Tickets:", "20 minute(s) and 80 KByte(s)",
                                      "1000 minute(s) and 5000 KByte(s)")})
    rows.insert(rows.end(), kind.begin(), kind.end());
  rows.push_back("Press ENTER to continue...");
  return WithStatusLine(rows);
}

Screen PricesPageTwo() {
  std::vector<std::string> rows =
      PriceLines("Raffle: Weekly Tickets:", "2 minute(s) and 10 KByte(s)", "25 minute(s) and 100 KByte(s)");
  // Kept in a variable because the begin and end passed to insert must come from the same vector;
  // two calls would give iterators of two different ones.
  const auto monthly =
      PriceLines("Raffle: Monthly Tickets:", "4 minute(s) and 20 KByte(s)", "50 minute(s) and 200 KByte(s)");
  rows.insert(rows.end(), monthly.begin(), monthly.end());
  rows.insert(rows.end(), {
                              "",
                              "Note: The RAFFLE Prizes are EXTRA time and kbytes awarded to the",
                              "winner. The owner of the winning raffle ticket gets ALL the time and KBytes",
                              "that were spent to purchase the raffle tickets!   The prizes listed above are",
                              "additional prizes.  Even if these prizes are set to zero, you will still win",
                              "time and KBytes, depending on how many tickets were purchased.  The more",
                              "tickets that are purchased, the more time and KBytes you may win!",
                              "",
                              "Press ENTER to continue...",
                          });
  return WithStatusLine(rows);
}

const Screen kAccountStatus = WithStatusLine({
    "Account status for: Demo Caller",
    Repeat(kLine, 79),
    "",
    "Account time balance............0 minute(s)",
    "Account KByte balance...........0 KByte(s)",
    "",
    "Total time spent on tickets.....0 minute(s)",
    "Total KBytes spent on tickets...0 KByte(s)",
    "",
    "Total time won..................0 minute(s)",
    "Total KBytes won................0 KByte(s)",
    "",
    "Press ENTER to continue...",
});

TEST(DemoNode, NewcomerWalksThroughTheDoor) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  NodeDirectory node;
  // The script is handed the directory of the very binary under test, so the node is made from the
  // same build.
  const std::string build = std::filesystem::path(ZGAME_BINARY).parent_path().string();
  // Started through bash, so the script needs no execute permission.
  const RunResult made =
      RunBinary("/bin/bash", node.path(), {std::string(ZGAME_SOURCE_DIR) + "/scripts/make-demo-node.sh", node.path(), build});
  ASSERT_EQ(made.exitCode, 0) << made.errors;
  // Read after the script has made the node and before the door starts, for the comparison at the
  // end.
  const std::string bankBefore = node.read("DEPOSIT.DAT");

  // The UTF-8 locale matches the expected screens, whose lines are UTF-8 characters. The semicolon
  // before echo makes the exit code reach the file whether the door succeeds or fails.
  TmuxPane pane("cd " + Quoted(node.path()) + " && LC_ALL=C.UTF-8 " + Quoted(ZGAME_BINARY) +
                "; echo EXIT=$? > exit.txt");

  // This is the last line of the banner, so the rows above it are already drawn when it shows.
  ASSERT_TRUE(pane.waitFor("Loading...")) << pane.capture();
  const std::vector<std::string> banner = Rows(pane.capture());
  ASSERT_GE(banner.size(), 6u);
  EXPECT_EQ(banner[0], "DAZIZevude v1.0 - DADADadur Lottery Games");
  EXPECT_EQ(banner[1], "Linux edition, a native door for Linux BBSes");
  EXPECT_EQ(banner[2], "");
  EXPECT_EQ(banner[3], "For use with Online DADADadur v2.7 & v3.4a/3.4b");
  EXPECT_EQ(banner[4], "");
  EXPECT_EQ(banner[5], "Loading...");

  ExpectScreen(pane, kMainMenu, "the main menu");
  // Captured only after the complete menu was seen, so that colours are not read from a half-drawn
  // screen.
  const std::vector<std::vector<Cell>> coloured = CellRows(pane.capture(true));
  ASSERT_EQ(coloured.size(), 25u);
  const std::vector<Cell>& title = coloured[0];
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(title[0].foreground, kBrightCyan);
  // Row 4 begins "[p] Purchase": the brackets are at 0 and 2, the key at 1, a blank at 3 and the
  // text from 4.
  const std::vector<Cell>& purchase = coloured[4];
  ASSERT_GE(purchase.size(), 5u);
  EXPECT_EQ(purchase[0].foreground, kBrightWhite);  // [
  EXPECT_EQ(purchase[1].foreground, kBrightYellow);  // p
  EXPECT_EQ(purchase[2].foreground, kBrightWhite);  // ]
  EXPECT_EQ(purchase[4].foreground, kCyan);  // Purchase
  const std::vector<Cell>& status = coloured[23];
  ASSERT_GE(status.size(), 79u);
  // A blank, the first letter of the name, the T of "Time Left" and the two brackets: samples of
  // everything in the bar except the digits.
  for (int column : {0, 1, 61, 72, 78}) {
    EXPECT_EQ(status[column].foreground, kBlue) << "status column " << column + 1;
    EXPECT_EQ(status[column].background, kLightGrey) << "status column " << column + 1;
  }
  // The five digits between the brackets, the only red part of the bar.
  for (int column = 73; column < 78; ++column) {
    EXPECT_EQ(status[column].foreground, kRed) << "status column " << column + 1;
    EXPECT_EQ(status[column].background, kLightGrey) << "status column " << column + 1;
  }

  // From here on each key is typed after a wait for the screen it belongs to. Menu letters act at
  // once, while the pages that say so are left with Enter.
  pane.type("i");
  ExpectScreen(pane, kInformation, "the information screen");
  pane.keys("Enter");
  ExpectScreen(pane, kMainMenu, "the main menu again");

  pane.type("p");
  ExpectScreen(pane, kPurchaseMenu, "the purchase menu");
  // The row is copied, because the list CellRows returns is gone at the end of this statement and
  // a reference into it would dangle. Five blanks come first, so the label starts at 5 and the
  // amount at 19.
  const std::vector<Cell> balance = CellRows(pane.capture(true))[3];
  ASSERT_GE(balance.size(), 21u);
  EXPECT_EQ(balance[5].foreground, kCyan);  // Time Balance:
  EXPECT_EQ(balance[19].foreground, kBrightRed);  // 120
  pane.type("d");
  ExpectScreen(pane, PricesPageOne(), "the first page of prices");
  pane.keys("Enter");
  ExpectScreen(pane, PricesPageTwo(), "the second page of prices");
  pane.keys("Enter");
  ExpectScreen(pane, kPurchaseMenu, "the purchase menu again");
  pane.type("-");
  ExpectScreen(pane, kMainMenu, "the main menu after the purchase menu");

  pane.type("a");
  ExpectScreen(pane, kAccountStatus, "the account status");
  pane.keys("Enter");
  ExpectScreen(pane, kMainMenu, "the main menu after the account status");

  pane.type("q");
  EXPECT_TRUE(pane.waitFor("Returning to the BBS...")) << pane.capture();
  // Waits for content, not mere existence, because the shell creates the file before echo writes
  // to it. Once it is filled the door has ended, and its files can be read in their final state.
  ASSERT_TRUE(pane.waitUntil([&](const std::string&) { return !node.read("exit.txt").empty(); })) << pane.capture();
  EXPECT_EQ(node.read("exit.txt"), "EXIT=0\n");
  // The newcomer's lottery account was opened; his bank account was only read.
  EXPECT_EQ(node.readBytes("USERDATA.DAT"), AccountBytes("Demo Caller"));
  // The raw bytes are compared, so even a rewrite that changed a single field of the record would
  // be noticed.
  EXPECT_EQ(node.read("DEPOSIT.DAT"), bankBefore);
}

}  // namespace
