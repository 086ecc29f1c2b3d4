#pragma once
// DOS ANSI.SYS on the screen model: SGR on the PC attribute byte, erase, cursor moves;
// every other escape sequence is swallowed whole, so no caller-typed byte sequence can
// reassign keys or reach the sysop's real terminal.

#include <cstdint>
#include <string>
#include <string_view>

#include "pc_screen/screen.h"

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(Screen& screen) : screen_(screen) {}

  void feed(uint8_t byte);
  void feed(std::string_view text) {
    for (unsigned char c : text) feed(c);
  }

 private:
  enum class State { kText, kEscape, kParameters };
  void perform(uint8_t final);
  void selectGraphicRendition();
  int parameter(size_t index, int fallback) const;

  Screen& screen_;
  State state_ = State::kText;
  std::string parameters_;
  bool quoted_ = false;    // inside a "string" of a key reassignment
  bool overlong_ = false;  // too long to act on; swallowed up to its final byte
  int savedColumn_ = 1;
  int savedRow_ = 1;
};
