#pragma once
// WINNERS.LOG: a text log of every winner, created with its header on first use.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

inline constexpr const char* kWinnersLogFile = "WINNERS.LOG";

// Appends the line and CR LF; the line is on disk when this returns.
void LogWinner(Clock& clock, std::string_view line);

// WINNERS.LOG's length in bytes; -1 when there is none.
int64_t WinnersLogLength();
// Cuts WINNERS.LOG back to `length` bytes (-1: removes it), so the lines written after that
// length are gone; a shorter log is left as it is.
void CutWinnersLogBack(int64_t length);
