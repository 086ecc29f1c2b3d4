/*
 * Keeps a text screen in memory as a ring of rows. Bytes enter through put at the cursor and take
 * the current attribute; row numbers are mapped to storage through physicalRow and top_, so a
 * scroll moves top_ instead of copying cells. Typed bytes, wrapped lines and whole runs all end a
 * row through lineFeed, which tells the observer before anything scrolls away.
 */
#include "platform/screen.h"

#include <algorithm>

namespace {

bool IsControl(uint8_t byte) { return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a'; }

}  // namespace

Screen::Screen() { cells_.fill(Cell{}); }

const Screen::Cell& Screen::cell(int column, int row) const {
  column = std::clamp(column, 1, kColumns);
  row = std::clamp(row, 1, kRows);
  return cells_[physicalRow(row) * kColumns + (column - 1)];
}

std::span<const Screen::Cell, Screen::kColumns> Screen::rowCells(int row) const {
  row = std::clamp(row, 1, kRows);
  return std::span<const Cell, kColumns>(cells_.data() + physicalRow(row) * kColumns, kColumns);
}

void Screen::setForeground(int color) {
  // Colours from 16 up mean the same foreground with blink: with attribute 0x17, colour 20 keeps
  // the background 0x10, adds 4 and sets 0x80, giving 0x94. A colour below 16 turns blink off
  // again.
  const uint8_t blink = color >= 16 ? 0x80 : 0x00;
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (color & 0x0F) | blink);
}

void Screen::setBackground(int color) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((color & 0x07) << 4));
}

void Screen::clear() {
  // The blanks take the current attribute, so a background colour set earlier fills the screen.
  // The observer is not told about rows wiped here.
  cells_.fill(Cell{' ', attribute_});
  top_ = 0;
  column_ = 1;
  row_ = 1;
}

void Screen::moveCursor(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
}

void Screen::eraseToEndOfLine() {
  Cell* row = rowStart(row_);
  std::fill(row + (column_ - 1), row + kColumns, Cell{' ', attribute_});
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
  rowStart(row_)[column_ - 1] = Cell{byte, attribute_};
  // The cursor wraps as soon as the last column is filled, so column_ stays within 1..kColumns and
  // the next write needs no check.
  if (column_ == kColumns) {
    column_ = 1;
    lineFeed();
  } else {
    ++column_;
  }
}

void Screen::put(std::string_view text) {
  while (!text.empty()) {
    const auto control =
        std::find_if(text.begin(), text.end(), [](char c) { return IsControl(static_cast<uint8_t>(c)); });
    const auto glyphs = static_cast<std::size_t>(control - text.begin());
    putGlyphs(text.substr(0, glyphs));
    if (glyphs == text.size()) return;
    put(static_cast<uint8_t>(text[glyphs]));
    text.remove_prefix(glyphs + 1);
  }
}

// A run without controls, copied a row's remainder at a time.
void Screen::putGlyphs(std::string_view glyphs) {
  while (!glyphs.empty()) {
    // The room counts the cursor's own cell: at column 78 of 80 it is 3, so a run of 5 writes 3
    // glyphs, wraps, writes 2 and leaves the cursor in column 3.
    const std::size_t room = static_cast<std::size_t>(kColumns - column_ + 1);
    const std::size_t count = std::min(room, glyphs.size());
    Cell* out = rowStart(row_) + (column_ - 1);
    for (std::size_t i = 0; i < count; ++i) out[i] = Cell{static_cast<uint8_t>(glyphs[i]), attribute_};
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
  // This must come before the scroll, while row_ still names the finished row and its cells are
  // intact.
  if (observer_ != nullptr) observer_->rowFinished(row_);
  if (row_ == kRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void Screen::scrollUp() {
  // The old top row's storage becomes the new bottom row, so it still holds old text until the
  // fill below blanks it.
  top_ = top_ + 1 == kRows ? 0 : top_ + 1;
  Cell* last = rowStart(kRows);
  std::fill(last, last + kColumns, Cell{' ', attribute_});
}

std::string Screen::rowText(int row) const {
  std::string text(kColumns, ' ');
  const auto cells = rowCells(row);
  for (int column = 0; column < kColumns; ++column) text[column] = static_cast<char>(cells[column].glyph);
  return text;
}

std::string Screen::rowTextTrimmed(int row) const {
  std::string text = rowText(row);
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole string is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
