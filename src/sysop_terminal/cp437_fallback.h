#pragma once
// Code page 437 on a terminal that takes no UTF-8: a line or box glyph becomes the
// terminal's own line-drawing character, any other glyph the nearest ASCII character, so
// no byte above 127 reaches a terminal that would show it as garbage.

#include <cstdint>

struct Cp437Fallback {
  char lineDrawing = 0;  // the VT100 letter of ncurses' ACS table ('q' is ACS_HLINE), or 0
  char ascii = 0;        // the character to show when lineDrawing is 0
};

Cp437Fallback Cp437FallbackFor(uint8_t byte);
