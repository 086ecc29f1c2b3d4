/*
 * Copies the screen into a flat frame, lists the cells that differ between two frames and paints
 * such a list into a frame. Painting a diff into the old frame makes it match the new one within
 * the compared area.
 */
#include "pc_screen/frame_diff.h"

#include <algorithm>

namespace {

// Column 80 of row 25 gives 24 * 80 + 79 = 1999, the last cell; nothing is clamped here.
int IndexOf(int column, int row) { return (row - 1) * Screen::kColumns + (column - 1); }

}  // namespace

Frame FrameOf(const Screen& screen) {
  Frame frame;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) frame[IndexOf(column, row)] = screen.cell(column, row);
  }
  return frame;
}

Frame UnknownFrame() {
  Frame frame;
  frame.fill(Screen::Cell{0, 0xFF});
  return frame;
}

std::vector<CellChange> FrameDiff(const Frame& last, const Frame& next, int rows, int columns) {
  // A terminal larger than the screen is cut to it; a negative size yields no changes.
  rows = std::clamp(rows, 0, Screen::kRows);
  columns = std::clamp(columns, 0, Screen::kColumns);
  std::vector<CellChange> changes;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const int index = IndexOf(column, row);
      if (next[index] != last[index]) changes.push_back({column, row, next[index]});
    }
  }
  return changes;
}

void ApplyChanges(Frame& frame, const std::vector<CellChange>& changes) {
  for (const CellChange& change : changes) frame[IndexOf(change.column, change.row)] = change.cell;
}
