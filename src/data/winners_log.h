#pragma once
// WINNERS.LOG: a text log of every winner, created with its header on first use.

#include <string_view>

#include "platform/platform.h"

inline constexpr const char* kWinnersLogFile = "WINNERS.LOG";

// Appends the line and CR LF; the line is on disk when this returns.
void LogWinner(Clock& clock, std::string_view line);
