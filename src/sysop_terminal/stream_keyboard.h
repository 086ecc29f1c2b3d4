#pragma once
// The sysop's keyboard read from a file or pipe (so `zgame /C` can be scripted) or from a
// tty that no terminal display drives: bytes are keys, the terminal sequences of the cursor
// keys become 0 and their PC scan code, and the end of the input ends the run (255) instead
// of waiting for ever.

#include <cstdint>
#include <deque>

#include "host/process_signals.h"
#include "sysop_terminal/screen_console.h"
#include "host/terminal_mode.h"
#include "machine/wait_source.h"

class StreamKeyboard : public Keyboard, public WaitSource {
 public:
  // `signals` (may be null) ends a read at Ctrl-C. A tty is read unechoed, key by key.
  StreamKeyboard(int fd, const ProcessSignals* signals);
  void release() { ttyMode_.restore(); }

  bool keyPressed() override;  // the run ends (255) once the input has ended and every key is taken
  uint8_t readKey() override;

  int pollDescriptor() const override { return ended_ ? -1 : fd_; }
  bool inputBuffered() override { return !keys_.empty() || ended_; }

 private:
  bool readSome(int timeoutMs);
  void decode();

  int fd_;
  const ProcessSignals* signals_;
  TerminalMode ttyMode_;
  std::deque<uint8_t> raw_;
  std::deque<uint8_t> keys_;
  bool ended_ = false;
  bool deleteIsBackspace_ = false;
};
