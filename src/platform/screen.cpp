#include "platform/screen.h"

#include <algorithm>

Screen::Screen() { cells_.fill(Cell{}); }

const Screen::Cell& Screen::cell(int column, int row) const {
  column = std::clamp(column, 1, kColumns);
  row = std::clamp(row, 1, kRows);
  return cells_[(row - 1) * kColumns + (column - 1)];
}

void Screen::setForeground(int color) {
  const uint8_t blink = color >= 16 ? 0x80 : 0x00;
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (color & 0x0F) | blink);
}

void Screen::setBackground(int color) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((color & 0x07) << 4));
}

void Screen::clear() {
  cells_.fill(Cell{' ', attribute_});
  column_ = 1;
  row_ = 1;
}

void Screen::moveCursor(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
}

void Screen::eraseToEndOfLine() {
  for (int column = column_; column <= kColumns; ++column) {
    cells_[(row_ - 1) * kColumns + (column - 1)] = Cell{' ', attribute_};
  }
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
  cells_[(row_ - 1) * kColumns + (column_ - 1)] = Cell{byte, attribute_};
  if (column_ == kColumns) {
    column_ = 1;
    lineFeed();
  } else {
    ++column_;
  }
}

void Screen::lineFeed() {
  if (observer_ != nullptr) observer_->rowFinished(row_);
  if (row_ == kRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void Screen::scrollUp() {
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', attribute_});
}

std::string Screen::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(cell(column, row).glyph);
  return text;
}

std::string Screen::rowTextTrimmed(int row) const {
  std::string text = rowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
