// The sysop runs a local session (COM0) on his own terminal: the built door in a tmux pane,
// driven by keys typed into the pane, read back from what the pane shows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace {

std::string Le32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}

std::string Counted(std::size_t capacity, std::string_view text) {
  std::string bytes(capacity + 1, '\0');
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(1, text.size(), text);
  return bytes;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Standard output of a shell command.
std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::vector<std::string> Rows(const std::string& capture) {
  std::vector<std::string> rows;
  std::istringstream in(capture);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// A tmux server of its own, with one 80 x 25 pane and no status bar.
class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command)
      : socket_("zgame-local-session-" + std::to_string(getpid())), config_((std::filesystem::temp_directory_path() / (socket_ + ".conf")).string()) {
    Shell("printf 'set -g status off\\nset -g default-terminal screen\\n' > " + Quoted(config_));
    tmux("new-session -d -x 80 -y 25 " + Quoted(command));
  }
  ~TmuxPane() {
    tmux("kill-server");
    std::remove(config_.c_str());
  }

  std::string capture(bool withColours = false) { return tmux(withColours ? "capture-pane -p -e" : "capture-pane -p"); }
  void sendKeys(const std::string& keys) { tmux("send-keys " + keys); }

  // Polls the pane until `shows` holds for its plain text; false after the timeout.
  bool waitUntil(const std::function<bool(const std::string&)>& shows, int timeoutMs = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
      if (shows(capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool waitFor(const std::string& text, int timeoutMs = 10000) {
    return waitUntil([&](const std::string& pane) { return pane.find(text) != std::string::npos; }, timeoutMs);
  }

 private:
  std::string tmux(const std::string& arguments) {
    return Shell("LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f " + Quoted(config_) + " " + arguments + " 2>/dev/null");
  }

  std::string socket_;
  std::string config_;
};

TEST(LocalSession, TheSysopPlaysOnHisOwnTerminal) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  NodeDirectory node;
  node.write("DORINFO1.DEF",
             "Test BBS\r\nSysop\r\nOne\r\nCOM0\r\n38400 BAUD,N,8,1\r\n0\r\nJOE\r\nSYSOP\r\nSpringfield\r\n1\r\n255\r\n42\r\n");
  node.write("ZGAME.CFG", std::string{3, 9, 5, 15, 0, 28} + std::string(112, '\0'));
  std::string bank(151, '\0');
  bank.replace(0, 10, Counted(9, "Joe Sysop"));
  bank.replace(40, 8, Le32(90) + Le32(900));
  node.write("DEPOSIT.DAT", bank);
  const std::string exitFile = node.file("exit-code");

  TmuxPane pane("cd " + node.path() + " && LC_ALL=C.UTF-8 " + ZGAME_BINARY + "; echo $? > " + exitFile);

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

  pane.sendKeys("h");
  ASSERT_TRUE(pane.waitFor("DAZIZevude Help")) << pane.capture();
  ASSERT_TRUE(pane.waitFor("Press ENTER to continue...")) << pane.capture();
  pane.sendKeys("Enter");
  ASSERT_TRUE(pane.waitFor("Select:")) << pane.capture();
  pane.sendKeys("q");
  ASSERT_TRUE(pane.waitUntil([&](const std::string&) { return !node.read("exit-code").empty(); })) << pane.capture();

  EXPECT_EQ(node.read("exit-code"), "0\n");
}

}  // namespace
