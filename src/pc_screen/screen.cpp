/*
 * Keeps the screen model: text goes into glyph and attribute planes while the cursor advances,
 * wraps and scrolls. Text is split at control bytes into runs, and each run is copied a row's
 * remainder at a time, with a line feed after every filled row. Screen rows become physical rows
 * through `top_`, so the planes must not be indexed by screen row directly. Each write to the
 * glyphs must also keep `reach_` and `printable_` in step, because trimming and the ASCII answer
 * rely on them without scanning the whole row.
 */
#include "pc_screen/screen.h"

#include <algorithm>
#include <cstring>

#include "pc_screen/byte_scan.h"
#include "pc_screen/pc_attribute.h"

namespace {

bool IsControl(uint8_t byte) { return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a'; }

}  // namespace

Screen::Screen() {
  glyphs_.fill(' ');
  attributes_.fill(kLightGreyOnBlack);
  reach_.fill(0);
  printable_.fill(true);
}

Screen::Cell Screen::cell(int column, int row) const {
  column = std::clamp(column, 1, kColumns);
  row = std::clamp(row, 1, kRows);
  const int index = physicalRow(row) * kColumns + (column - 1);
  return Cell{glyphs_[index], attributes_[index]};
}

std::string_view Screen::rowGlyphsTrimmed(int row) const {
  row = std::clamp(row, 1, kRows);
  const int physical = physicalRow(row);
  const char* glyphs = reinterpret_cast<const char*>(glyphs_.data() + physical * kColumns);
  // Cells from `reach_` on are known blanks, so a row written only to column 10 is trimmed from
  // there and not from column 80.
  std::size_t length = reach_[physical];
  while (length > 0 && glyphs[length - 1] == ' ') --length;
  return {glyphs, length};
}

bool Screen::rowIsPrintableAscii(int row) const { return printable_[physicalRow(std::clamp(row, 1, kRows))]; }

void Screen::setForeground(int color) {
  using namespace pc_attribute;
  // Blink is rebuilt from the number, not kept: on attribute 17h, colour 20 gives 94h (blinking,
  // background 1, colour 4), and a later colour 7 gives 17h again.
  const uint8_t blink = color >= 16 ? kBlinkMask : 0;
  attribute_ = static_cast<uint8_t>((attribute_ & kBackgroundMask) | (color & kForegroundMask) | blink);
}

void Screen::setBackground(int color) {
  using namespace pc_attribute;
  attribute_ = static_cast<uint8_t>((attribute_ & ~kBackgroundMask) | BackgroundBits(color));
}

void Screen::clear() {
  glyphs_.fill(' ');
  attributes_.fill(attribute_);
  reach_.fill(0);
  printable_.fill(true);
  // All rows are now alike, so the ring can restart at any physical row; the observer is not told
  // of the rows wiped here.
  top_ = 0;
  column_ = 1;
  row_ = 1;
}

void Screen::moveCursor(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
}

void Screen::eraseToEndOfLine() { blankRow(row_, column_); }

// Blanks in the current colours from `fromColumn` to the end of the row.
void Screen::blankRow(int row, int fromColumn) {
  const std::size_t from = static_cast<std::size_t>(fromColumn - 1);
  std::memset(glyphRow(row) + from, ' ', kColumns - from);
  std::memset(attributeRow(row) + from, attribute_, kColumns - from);
  uint8_t& reach = reach_[physicalRow(row)];
  // Erasing can only lower the reach: from column 11 it becomes at most 10. `printable_` stays as
  // it was, since an odd glyph may remain left of `fromColumn`.
  reach = std::min(reach, static_cast<uint8_t>(from));
}

void Screen::put(uint8_t byte) {
  switch (byte) {
    case '\r':
      column_ = 1;
      return;
    case '\n':
      lineFeed();
      return;
    case '\b':
      if (column_ > 1) --column_;
      return;
    case '\a':
      return;
    default:
      break;
  }
  const char glyph = static_cast<char>(byte);
  putRun(std::string_view(&glyph, 1));
}

// Every control is below 0Eh, so runs of glyphs at or above it are passed over a word at a time.
void Screen::put(std::string_view text) {
  // The usual text: printable ASCII, so no controls either.
  if (IsPrintableAscii(text)) {
    putGlyphs(text, true);
    return;
  }
  constexpr uint8_t kAboveControls = 0x0E;
  std::size_t start = 0;
  for (std::size_t at = FindByteBelow(text, 0, kAboveControls); at < text.size();
       at = FindByteBelow(text, at, kAboveControls)) {
    const auto byte = static_cast<uint8_t>(text[at]);
    // Stepping first lets the next search pass a low byte that is a glyph, such as 04h, which
    // stays in the current run; for a control, `at - 1` is its index and `at` starts the next run.
    ++at;
    if (!IsControl(byte)) continue;
    putRun(text.substr(start, at - 1 - start));
    put(byte);
    start = at;
  }
  putRun(text.substr(start));
}

void Screen::putRun(std::string_view glyphs) { putGlyphs(glyphs, IsPrintableAscii(glyphs)); }

// A run without controls, copied a row's remainder at a time.
void Screen::putGlyphs(std::string_view glyphs, bool printable) {
  while (!glyphs.empty()) {
    // With the cursor in column 78, five glyphs find room for three; the wrap follows, and the
    // other two land in columns 1 and 2 of the next row.
    const std::size_t room = static_cast<std::size_t>(kColumns - column_ + 1);
    const std::size_t count = std::min(room, glyphs.size());
    const std::size_t from = static_cast<std::size_t>(column_ - 1);
    std::memcpy(glyphRow(row_) + from, glyphs.data(), count);
    std::memset(attributeRow(row_) + from, attribute_, count);
    uint8_t& reach = reach_[physicalRow(row_)];
    reach = std::max(reach, static_cast<uint8_t>(from + count));
    printable_[physicalRow(row_)] &= printable;
    glyphs.remove_prefix(count);
    if (count == room) {
      column_ = 1;
      lineFeed();
    } else {
      column_ += static_cast<int>(count);
    }
  }
}

void Screen::lineFeed() {
  // The observer is called before the cursor moves or the ring turns, so it can still read the
  // finished row under this number.
  if (observer_ != nullptr) observer_->rowFinished(row_);
  if (row_ == kRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void Screen::scrollUp() {
  // The ring must turn before the blanking: the old row 1 becomes row 25, and the row helpers find
  // it only through the new `top_`. From 0 it goes to 1, and row 25 is then physical row 0.
  top_ = top_ + 1 == kRows ? 0 : top_ + 1;
  // Whole rows of a fixed size, which the compiler fills without a call.
  std::memset(glyphRow(kRows), ' ', kColumns);
  std::memset(attributeRow(kRows), attribute_, kColumns);
  reach_[physicalRow(kRows)] = 0;
  printable_[physicalRow(kRows)] = true;
}

std::string Screen::rowText(int row) const {
  row = std::clamp(row, 1, kRows);
  const char* glyphs = reinterpret_cast<const char*>(glyphs_.data() + physicalRow(row) * kColumns);
  return std::string(glyphs, kColumns);
}

std::string Screen::rowTextTrimmed(int row) const { return std::string(rowGlyphsTrimmed(row)); }
