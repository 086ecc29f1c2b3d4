/*
 * Saves a terminal's settings, switches it to one of two byte-at-a-time modes, and puts the
 * settings back. Both modes go through take(), so an object holds one descriptor at a time and
 * refuses another until restore().
 */
#include "host/terminal_mode.h"

#include <unistd.h>

bool TerminalMode::take(int fd) {
  if (fd_ >= 0 || !isatty(fd) || tcgetattr(fd, &saved_) != 0) return false;
  fd_ = fd;
  return true;
}

bool TerminalMode::makeRaw(int fd) {
  if (!take(fd)) return false;
  termios raw = saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &raw) == 0;
}

bool TerminalMode::makeKeyboard(int fd) {
  if (!take(fd)) return false;
  termios keys = saved_;
  keys.c_iflag &= ~(INLCR | IGNCR | ICRNL | IXON);
  keys.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  // Set, not just left alone, so ^C raises its signal even if the terminal came with ISIG off.
  keys.c_lflag |= ISIG;
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &keys) == 0;
}

void TerminalMode::restore() {
  if (fd_ < 0) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  fd_ = -1;
}
