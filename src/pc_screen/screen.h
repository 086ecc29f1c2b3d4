#pragma once
// The sysop's 80 x 25 text screen as cells of CP437 bytes and PC attribute bytes, with one
// cursor and one current colour. Console output and the door's local copy both land here;
// displays paint it onto a real terminal or a log.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  // The cursor is about to leave `row` by a line feed or a wrap.
  virtual void rowFinished(int row) = 0;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr uint8_t kLightGreyOnBlack = 0x07;

  struct Cell {
    uint8_t glyph = ' ';
    uint8_t attribute = kLightGreyOnBlack;  // laid out as pc_screen/pc_attribute.h says
    bool operator==(const Cell&) const = default;
  };

  Screen();

  Cell cell(int column, int row) const;  // 1-based, clamped to the screen
  // A row's glyph bytes up to its last non-blank one (row clamped to the screen); valid
  // until the screen next changes.
  std::string_view rowGlyphsTrimmed(int row) const;
  // True when every glyph of the row is printable ASCII (20h to 7Eh), blanks included. A row
  // that once held another glyph may answer false after it was written over, never true
  // while it holds one.
  bool rowIsPrintableAscii(int row) const;
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  uint8_t attribute() const { return attribute_; }

  void setAttribute(uint8_t attribute) { attribute_ = attribute; }
  void setForeground(int color);  // 0..15; 16 and above also set blink: the colour number plus 16 blinks
  void setBackground(int color);  // 0..7
  void clear();                   // blanks in the current colours, cursor home
  void moveCursor(int column, int row);  // clamped to the screen
  void eraseToEndOfLine();               // blanks from the cursor on, cursor stays

  // One byte of text at the cursor: CR, LF, BS and BEL are controls, every other byte is a
  // glyph. Writing in column 80 wraps at once; a line feed on row 25 scrolls.
  void put(uint8_t byte);
  // The same as putting each byte in turn.
  void put(std::string_view text);
  // The same as putting CR and LF.
  void newLine() {
    column_ = 1;
    lineFeed();
  }

  // A row's 80 glyph bytes.
  std::string rowText(int row) const;
  // A row's glyphs with trailing blanks removed.
  std::string rowTextTrimmed(int row) const;

  void setObserver(ScreenObserver* observer) { observer_ = observer; }
  ScreenObserver* observer() const { return observer_; }

 private:
  uint8_t* glyphRow(int row) { return glyphs_.data() + physicalRow(row) * kColumns; }
  uint8_t* attributeRow(int row) { return attributes_.data() + physicalRow(row) * kColumns; }
  void blankRow(int row, int fromColumn);
  int physicalRow(int row) const {
    const int physical = top_ + row - 1;  // below 2 * kRows, so no division is needed
    return physical < kRows ? physical : physical - kRows;
  }
  void putRun(std::string_view glyphs);
  // `printable`: every glyph of the run is printable ASCII.
  void putGlyphs(std::string_view glyphs, bool printable);
  void lineFeed();
  void scrollUp();

  // The rows are a ring: row 1 is the physical row `top_`, so a scroll moves no cells.
  // Glyphs and attributes lie in planes of their own, so a run of text is one copy and one
  // fill, and a finished row's text is its glyph bytes as they lie.
  std::array<uint8_t, kColumns * kRows> glyphs_;
  std::array<uint8_t, kColumns * kRows> attributes_;
  // Per physical row: no glyph but a blank lies beyond this column, so trimming a row
  // looks only at the columns written since it was last blanked.
  std::array<uint8_t, kRows> reach_;
  // Per physical row: every glyph put since it was last blanked whole is printable ASCII.
  // Known from the text as it is put, which is scanned anyway, so a finished row need not
  // be scanned again.
  std::array<bool, kRows> printable_;
  int top_ = 0;
  int column_ = 1;
  int row_ = 1;
  uint8_t attribute_ = kLightGreyOnBlack;
  ScreenObserver* observer_ = nullptr;
};
