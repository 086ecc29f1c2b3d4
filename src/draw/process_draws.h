#pragma once
// The nightly draw run ("zgame /P"): purges finished tickets, draws every game, settles the
// tickets whose game is drawn today, logs the winners, on a raffle's draw day starts its
// new period, and writes tonight's bulletin. GAMEDATA.DAT must exist (the run never creates it).
// A night is drawn once: a run first finishes a night an earlier run left unfinished, and
// on a night already drawn draws nothing (draw/night_record.h).

#include "data/lottery_records.h"
#include "draw/draw_tally.h"
#include "machine/platform.h"

// It needs no caller: the platform's console shows each ticket's line, and `config` gives
// the games' days and the raffles' prizes; the counters are the night's own, read under
// the game lock. Returns what the run did, for the bulletin and the door log.
DrawTally ProcessDraws(Platform& platform, const GameConfig& config);
