#pragma once
// A tty's mode, taken over for the run and given back at the end.

#include <termios.h>

class TerminalMode {
 public:
  TerminalMode() = default;
  ~TerminalMode() { restore(); }
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // The caller's line: no echo, no canonical input, no CR/LF translation either way, no
  // signals from ^C, flow control off. The line format (speed, parity) stays as the BBS set it.
  bool makeRaw(int fd);
  // The sysop's keyboard read as a stream: keys at once and unechoed, CR kept as CR, ^C
  // still a signal (it is Ctrl-Break).
  bool makeKeyboard(int fd);
  void restore();

 private:
  bool take(int fd);

  int fd_ = -1;
  termios saved_{};
};
