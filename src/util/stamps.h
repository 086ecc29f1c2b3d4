#pragma once
// Date and time texts from the clock; each call reads the clock afresh.

#include <string>

#include "machine/platform.h"

std::string DateStamp(Clock& clock);              // 03-07-96
std::string HourMinuteStamp(Clock& clock);        // 09:05
std::string HourMinuteSecondStamp(Clock& clock);  // 09:05:03
std::string LongDate(Clock& clock);               // March 7, 1996
