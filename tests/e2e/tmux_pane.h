#pragma once
// A terminal for the door in the tests: one tmux pane (80 x 25 unless told otherwise)
// without a status bar, on a tmux server of its own (its socket in a temporary directory),
// so no other tmux session on the machine is touched.

#include <functional>
#include <string>
#include <vector>

std::string Quoted(const std::string& text);  // for the shell, in single quotes
std::string Shell(const std::string& command);  // its standard output
bool TmuxInstalled();
// The rows of a capture, trailing blanks dropped as tmux drops them.
std::vector<std::string> Rows(const std::string& capture);

class TmuxPane {
 public:
  // Runs the shell command `command` in the pane, of 80 x 25 unless told otherwise.
  explicit TmuxPane(const std::string& command, int columns = 80, int rows = 25);
  ~TmuxPane();  // ends the server and the door with it
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // What the pane shows; with `withColours` its SGR sequences too (capture-pane -e).
  std::string capture(bool withColours = false);
  // The pane's history above it too, from the first line the shell wrote.
  std::string captureAll(bool withColours = false);
  void keys(const std::string& names);  // tmux key names: "Enter", "BSpace Up", "IC"
  void type(const std::string& text);   // literal text
  // Polls every 20 ms until `shows` holds for the pane's plain text; false after the timeout.
  bool waitUntil(const std::function<bool(const std::string&)>& shows, int timeoutMs = 10000);
  bool waitFor(const std::string& text, int timeoutMs = 10000);

 private:
  std::string tmux(const std::string& arguments);

  std::string directory_;
  std::string socket_;
  std::string config_;
};
