#pragma once
// The name of a weekday as the schedule stores it (0 = Sunday), as the screens and the
// draw bulletin show it.

#include <cstdint>
#include <string>

// The dialog stores 0..6 only; other values, from a damaged ZGAME.CFG, are named by number.
std::string WeekdayName(uint8_t weekday);
