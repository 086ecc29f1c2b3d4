#pragma once
// The screen model painted on the sysop's terminal with ncursesw: CP437 glyphs as Unicode
// where the locale is UTF-8, otherwise as ASCII and line-drawing characters; the 16 PC
// foreground and 8 background colours with blink, and the cursor where the model has it.
// Only the model's cells reach the terminal, never a byte as the caller sent it.

#include <cstdio>
#include <memory>
#include <string>

#include "pc_screen/frame_diff.h"
#include "pc_screen/screen.h"
#include "sysop_terminal/screen_console.h"

struct screen;  // ncurses' SCREEN

class TerminalDisplay : public Display {
 public:
  // Takes over the terminal on `output` (keys from `input`); null when ncurses cannot drive
  // it (an unknown TERM).
  static std::unique_ptr<TerminalDisplay> open(FILE* output, FILE* input);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void paint(const Screen& screen) override;
  // 6,7 is the underline cursor, anything from line 0 a block (where the terminal can).
  void setCursorShape(int startLine, int endLine) override;
  void finish(const Screen& screen) override;

 private:
  TerminalDisplay(struct screen* terminal, FILE* output, bool utf8);
  void setUpColours();
  short pairFor(int foreground, int background) const;
  void paintCell(int column, int row, const Screen::Cell& cell);
  void leaveLastScreen(const Screen& screen);
  bool tooSmall() const;
  int paintedRows() const;
  void sayTooSmall();

  struct screen* terminal_;
  FILE* output_;
  bool utf8_;
  bool colours_ = false;
  bool sixteenColours_ = false;
  bool finished_ = false;
  int lines_ = -1;
  int columns_ = -1;
  Frame painted_ = UnknownFrame();
};
