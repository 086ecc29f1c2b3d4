#pragma once
// One line of text edited in place on the local console.

#include <cstdint>
#include <string>

#include "machine/platform.h"

// Edits `text` in a field of `width` columns starting at the cursor: insert and overwrite
// (Ins), Home/End/Left/Right, Backspace/Del, Esc clears. `mode` converts typed letters
// ('U' upper, 'L' lower, 'P' capitalised words) or admits only digits, '-' and '.' ('#');
// a `mask` other than a space is shown in place of every character. The field is cut so
// that it ends before the last screen column.
// Returns 'E' (Enter), 'U' (Up arrow) or 'D' (Down arrow); `text` holds the preset on entry
// and the result on return. On return the colours are 7 on 0, a line end has been written
// and the cursor is the underline.
char EditField(LocalConsole& console, std::string& text, uint8_t foreground, uint8_t background, int16_t width,
               char mask, char mode);

// 0 underline (insert), 1 lower half block, 2 full block (overwrite).
void SetCursorShape(LocalConsole& console, int16_t index);
