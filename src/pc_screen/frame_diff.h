#pragma once
// What a display must repaint: the cells of the new frame that differ from the frame it last
// painted, so a terminal gets only what changed on the screen.

#include <array>
#include <vector>

#include "pc_screen/screen.h"

// A whole screen's cells, row by row.
using Frame = std::array<Screen::Cell, Screen::kColumns * Screen::kRows>;

Frame FrameOf(const Screen& screen);
// A frame for a terminal whose contents are unknown (just opened or resized), so that every
// cell is repainted: each cell is a NUL in blinking bright white on white, which a door's
// screen does not show.
Frame UnknownFrame();

struct CellChange {
  int column;  // 1-based
  int row;     // 1-based
  Screen::Cell cell;
  bool operator==(const CellChange&) const = default;
};

// The cells of `next` that differ from `last`, row by row, within the first `rows` rows and
// `columns` columns: the part of the screen the terminal shows.
std::vector<CellChange> FrameDiff(const Frame& last, const Frame& next, int rows, int columns);

// `frame` with the changes painted in.
void ApplyChanges(Frame& frame, const std::vector<CellChange>& changes);
