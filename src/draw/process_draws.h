#pragma once
// The nightly draw run ("zgame /P"): purges finished tickets, draws every game, settles the
// tickets whose game is drawn today, logs the winners, on a raffle's draw day starts its
// new period, and writes tonight's bulletin. GAMEDATA.DAT must exist (the run never creates it).
// A night is drawn once: a run first finishes a night an earlier run left unfinished, and
// on a night already drawn draws nothing (draw/night_record.h).

#include "draw/draw_tally.h"

struct Door;

// What the run did, for the bulletin and the door log.
DrawTally ProcessDraws(Door& door);
