#pragma once
// The sysop's keyboard through ncurses (keypad mode, a short escape delay): ordinary keys as
// their CP437 character, the extended keys as 0 and the PC scan code, Alt+letter and
// Alt+F-keys from the ESC prefix or the terminal's own key codes. Needs the TerminalDisplay
// to have opened the terminal.

#include <cstdint>
#include <deque>

#include "host/process_signals.h"
#include "sysop_terminal/screen_console.h"
#include "machine/wait_source.h"

class TerminalKeyboard : public Keyboard, public WaitSource {
 public:
  // `signals` (may be null) ends a read at Ctrl-C or a hang-up.
  TerminalKeyboard(int inputFd, const ProcessSignals* signals);

  bool keyPressed() override;
  uint8_t readKey() override;  // the run ends (255) when the terminal goes away

  int pollDescriptor() const override { return ended_ ? -1 : inputFd_; }
  bool inputBuffered() override { return !keys_.empty() || ended_; }

 private:
  void fetch();
  void translate(int kind, uint32_t key);
  bool translateFunctionKey(int code, bool alt);
  void translateCharacter(uint32_t key);
  void extended(uint8_t scanCode);
  void checkEnded();

  int inputFd_;
  const ProcessSignals* signals_;
  std::deque<uint8_t> keys_;
  bool ended_ = false;
  const char* endReason_ = "end of the console's input";  // for the door log
};
