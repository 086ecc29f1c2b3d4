#pragma once
// One line of text edited in place on the local console.

#include <cstdint>
#include <string>

#include "platform/platform.h"

// Returns 'E' (Enter), 'U' (Up arrow) or 'D' (Down arrow); `text` holds the preset on entry
// and the result on return.
char EditField(LocalConsole& console, std::string& text, uint8_t foreground, uint8_t background, int16_t width,
               char mask, char mode);
void SetCursorShape(LocalConsole& console, int16_t index);
