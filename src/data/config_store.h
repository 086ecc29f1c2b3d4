#pragma once
// ZGAME.CFG, the sysop's choices of draw days and prices: one record.

#include "data/lottery_records.h"

// Only read: a sysop may protect the file against writing.
GameConfig LoadConfig();
// Writes the file anew, the configuration dialog's one write; under the game lock, so a
// door starting on another node never reads it half written.
void SaveConfig(const GameConfig& config);
