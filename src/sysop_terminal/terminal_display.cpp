#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "sysop_terminal/terminal_display.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "pc_screen/cp437.h"
#include "sysop_terminal/cp437_fallback.h"
#include "pc_screen/frame_diff.h"
#include "pc_screen/pc_attribute.h"

namespace {

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) to curses colours.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kUnderlineCursor = 3;  // DECSCUSR: blinking underline, as on a PC
constexpr int kBlockCursor = 1;      // DECSCUSR: blinking block

// The sysop's locale says what his terminal takes: UTF-8 glyphs only where it is UTF-8.
bool TerminalTakesUtf8() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

const char* TerminalString(const char* capability) {
  const char* value = tigetstr(capability);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// The terminal's own character for a VT100 line-drawing letter, from its acsc pairs.
char LineDrawingCharacter(const char* pairs, char letter) {
  for (const char* pair = pairs; pair != nullptr && pair[0] != '\0' && pair[1] != '\0'; pair += 2) {
    if (pair[0] == letter) return pair[1];
  }
  return 0;
}

char AsciiForLineDrawing(char letter) {
  switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case '0': return '#';  // shades and blocks
    default: return '+';  // the corners and tees
  }
}

}  // namespace

std::unique_ptr<TerminalDisplay> TerminalDisplay::open(FILE* output, FILE* input) {
  const bool utf8 = TerminalTakesUtf8();
  SCREEN* terminal = newterm(nullptr, output, input);
  if (terminal == nullptr) return nullptr;
  return std::unique_ptr<TerminalDisplay>(new TerminalDisplay(terminal, output, utf8));
}

TerminalDisplay::TerminalDisplay(SCREEN* terminal, FILE* output, bool utf8)
    : terminal_(terminal), output_(output), utf8_(utf8) {
  set_term(terminal_);
  nonl();
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(1);
  setUpColours();
}

TerminalDisplay::~TerminalDisplay() {
  if (!finished_) {
    endwin();
    finished_ = true;
  }
  delscreen(terminal_);
}

void TerminalDisplay::setUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  colours_ = true;
  sixteenColours_ = COLORS >= 16 && COLOR_PAIRS >= 128;
  const int foregrounds = sixteenColours_ ? 16 : 8;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);  // pair 0 is light grey on black
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const short pair = pairFor(foreground, background);
      if (pair == 0) continue;
      const short bright = foreground >= 8 ? 8 : 0;
      init_pair(pair, static_cast<short>(kCursesColor[foreground & 7] + bright), kCursesColor[background]);
    }
  }
}

short TerminalDisplay::pairFor(int foreground, int background) const {
  const int foregrounds = sixteenColours_ ? 16 : 8;
  const int index = foreground + foregrounds * background;
  // Pair 0 cannot be redefined: light grey on black (index 7) takes it, black on black takes 7.
  if (index == 7) return 0;
  if (index == 0) return 7;
  return static_cast<short>(index);
}

void TerminalDisplay::paintCell(int column, int row, const Screen::Cell& cell) {
  int foreground = pc_attribute::Foreground(cell.attribute);
  const int background = pc_attribute::Background(cell.attribute);
  attr_t attributes = A_NORMAL;
  if (pc_attribute::Blinks(cell.attribute)) attributes |= A_BLINK;
  if (!sixteenColours_ && foreground >= 8) {
    attributes |= A_BOLD;
    foreground -= 8;
  }
  short pair = 0;
  if (colours_) {
    pair = pairFor(foreground, background);
  } else if (background != 0) {
    attributes |= A_REVERSE;
  }
  if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(cell.glyph)), L'\0'};
    cchar_t shown;
    setcchar(&shown, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &shown);
  } else {
    // ncurses draws ACS as the terminal's line set, or as ASCII where it has none.
    const Cp437Fallback fallback = Cp437FallbackFor(cell.glyph);
    const chtype glyph = fallback.lineDrawing != 0 ? NCURSES_ACS(fallback.lineDrawing)
                                                   : static_cast<unsigned char>(fallback.ascii);
    mvwaddch(stdscr, row - 1, column - 1, glyph | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void TerminalDisplay::paint(const Screen& screen) {
  if (finished_) return;
  set_term(terminal_);
  const bool resized = LINES != lines_ || COLS != columns_;
  if (resized) {
    lines_ = LINES;
    columns_ = COLS;
    painted_ = UnknownFrame();
    werase(stdscr);  // the note of a smaller size goes with it
    clearok(curscr, TRUE);
  }
  const int rows = paintedRows();
  const int columns = std::min(Screen::kColumns, columns_);
  if (resized && tooSmall()) sayTooSmall();
  const std::vector<CellChange> changes = FrameDiff(painted_, FrameOf(screen), rows, columns);
  for (const CellChange& change : changes) paintCell(change.column, change.row, change.cell);
  ApplyChanges(painted_, changes);
  wmove(stdscr, std::max(1, std::min(screen.cursorRow(), rows)) - 1, std::min(screen.cursorColumn(), columns) - 1);
  wrefresh(stdscr);
}

bool TerminalDisplay::tooSmall() const { return lines_ < Screen::kRows || columns_ < Screen::kColumns; }

// A terminal smaller than the PC's screen gives its last line (below row 25 where it has
// one) to the note saying so, and shows the rows above it.
int TerminalDisplay::paintedRows() const {
  if (!tooSmall()) return Screen::kRows;
  return std::max(0, std::min(Screen::kRows, lines_ - 1));
}

void TerminalDisplay::sayTooSmall() {
  const std::string note = "zgame needs an 80 x 25 terminal; this one is " + std::to_string(columns_) + " x " +
                           std::to_string(lines_);
  const int row = std::min(lines_, Screen::kRows + 1) - 1;
  wattrset(stdscr, A_REVERSE);
  mvwaddnstr(stdscr, row, 0, note.c_str(), columns_);
  wattrset(stdscr, A_NORMAL);
  wclrtoeol(stdscr);
}

void TerminalDisplay::setCursorShape(int startLine, int endLine) {
  if (finished_) return;
  set_term(terminal_);
  const char* setStyle = TerminalString("Ss");
  if (setStyle == nullptr) return;
  const bool underline = startLine >= 6 && endLine >= startLine;
  std::fputs(tiparm(setStyle, underline ? kUnderlineCursor : kBlockCursor), output_);
  std::fflush(output_);
}

void TerminalDisplay::finish(const Screen& screen) {
  if (finished_) return;
  paint(screen);
  if (const char* resetStyle = TerminalString("Se")) std::fputs(resetStyle, output_);
  std::fflush(output_);
  // A terminal with an alternate screen takes the picture away at endwin, so the rows the
  // sysop last saw follow as plain text on the normal screen, under what the shell showed.
  const bool alternateScreen = TerminalString("smcup") != nullptr;
  endwin();
  finished_ = true;
  if (alternateScreen) leaveLastScreen(screen);
}

void TerminalDisplay::leaveLastScreen(const Screen& screen) {
  const int rows = paintedRows();
  const int columns = std::min(Screen::kColumns, columns_);
  int lastRow = rows;
  while (lastRow > 0 && screen.rowGlyphsTrimmed(lastRow).empty()) --lastRow;
  const char* lineSetOn = TerminalString("smacs");
  const char* lineSetOff = TerminalString("rmacs");
  const char* linePairs = TerminalString("acsc");
  std::string text;
  // The line set as ncurses enables it at the start: leaving the alternate screen may
  // have taken its designation with it.
  if (const char* enableLineSet = TerminalString("enacs"); enableLineSet != nullptr && !utf8_) text += enableLineSet;
  for (int row = 1; row <= lastRow; ++row) {
    const std::string_view glyphs = screen.rowGlyphsTrimmed(row);
    bool inLineSet = false;
    for (size_t i = 0; i < glyphs.size() && static_cast<int>(i) < columns; ++i) {
      const auto glyph = static_cast<uint8_t>(glyphs[i]);
      if (utf8_) {
        text += Cp437Utf8(glyph);
        continue;
      }
      const Cp437Fallback fallback = Cp437FallbackFor(glyph);
      const char drawn = fallback.lineDrawing == 0 || lineSetOn == nullptr || lineSetOff == nullptr
                             ? 0
                             : LineDrawingCharacter(linePairs, fallback.lineDrawing);
      if ((drawn != 0) != inLineSet) {
        text += drawn != 0 ? lineSetOn : lineSetOff;
        inLineSet = drawn != 0;
      }
      if (drawn != 0) {
        text += drawn;
      } else {
        text += fallback.lineDrawing != 0 ? AsciiForLineDrawing(fallback.lineDrawing) : fallback.ascii;
      }
    }
    if (inLineSet) text += lineSetOff;
    text += "\r\n";
  }
  std::fwrite(text.data(), 1, text.size(), output_);
  std::fflush(output_);
}
