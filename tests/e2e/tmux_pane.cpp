/*
 * Drives a private tmux server by composing shell commands and reading back what they print. The
 * constructor makes a temporary directory for the server's socket and configuration, then starts
 * one detached session; later calls pass through tmux(), which names that socket again. Waiting is
 * polling: waitFor() hands a text search to waitUntil(), which captures the pane until the search
 * succeeds or time runs out.
 */
#include "e2e/tmux_pane.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote can't stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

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

bool TmuxInstalled() { return !Shell("command -v tmux").empty(); }

std::vector<std::string> Rows(const std::string& capture) {
  std::vector<std::string> rows;
  std::istringstream in(capture);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

TmuxPane::TmuxPane(const std::string& command, int columns, int rows) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zgame-tmux-XXXXXX").string();
  // mkdtemp replaces the X's in place. On failure directory_ stays empty, which the destructor
  // checks before removing anything.
  if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
  socket_ = directory_ + "/socket";
  config_ = directory_ + "/tmux.conf";
  Shell("printf 'set -g status off\\nset -g default-terminal screen\\n' > " + Quoted(config_));
  tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + Quoted(command));
}

TmuxPane::~TmuxPane() {
  // The server is reached through its socket, so it must end before the directory goes.
  tmux("kill-server");
  std::error_code ignored;
  if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxPane::capture(bool withColours) {
  return tmux(withColours ? "capture-pane -p -e" : "capture-pane -p");
}

std::string TmuxPane::captureAll(bool withColours) {
  return tmux(withColours ? "capture-pane -p -e -S -" : "capture-pane -p -S -");
}

void TmuxPane::keys(const std::string& names) { tmux("send-keys " + names); }

// With -l tmux types "Enter" as five letters instead of pressing the key, and -- lets the text
// start with a dash.
void TmuxPane::type(const std::string& text) { tmux("send-keys -l -- " + Quoted(text)); }

bool TmuxPane::waitUntil(const std::function<bool(const std::string&)>& shows, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    if (shows(capture())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TmuxPane::waitFor(const std::string& text, int timeoutMs) {
  return waitUntil([&](const std::string& pane) { return pane.find(text) != std::string::npos; }, timeoutMs);
}

std::string TmuxPane::tmux(const std::string& arguments) {
  return Shell("LC_ALL=C.UTF-8 tmux -S " + Quoted(socket_) + " -f " + Quoted(config_) + " " + arguments +
               " 2>/dev/null");
}
