#pragma once
// Tonight's draw as a bulletin for the BBS to show: DRAW.ANS (ANSI colour) and DRAW.TXT
// (the same text, plain), CP437 with CR LF, at most 79 visible characters a line. Each file
// replaces the old one in one rename, so a caller shown it during a draw run never sees
// half a file.

#include <string>

#include "data/door_files.h"
#include "data/lottery_records.h"
#include "draw/draw_tally.h"
#include "machine/platform.h"

struct DrawBulletin {
  std::string ansi;   // starts with a clear screen, ends with the colours reset
  std::string plain;  // the same without escape sequences
};

// The bulletin of a draw dated `longDate` ("March 7, 1996"); `config` gives the days of the
// games not drawn tonight.
DrawBulletin ComposeDrawBulletin(const DrawTally& tally, const GameConfig& config, const std::string& longDate);

// Writes both files for the night dated `longDate`; returns whether both were written. A file
// that cannot be written costs a line in the door log and on the console and nothing else:
// the lottery's own files are settled by then, and the run goes on.
bool PublishDrawBulletin(LocalConsole& console, const GameConfig& config, const DrawTally& tally,
                         const std::string& longDate);
