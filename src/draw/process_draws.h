#pragma once
// The nightly draw run ("zgame /P"): purges finished tickets, draws every game, settles the
// tickets whose game is drawn today, logs the winners and, on a raffle's draw day, starts
// its new period. GAMEDATA.DAT must exist (the run never creates it).

#include <cstdint>

struct Door;

// What a draw run did, for the door log.
struct DrawTally {
  int64_t purged = 0;     // finished tickets removed
  int64_t evaluated = 0;  // tickets whose game was drawn today: winners and losers
  int64_t winners = 0;
};

DrawTally ProcessDraws(Door& door);
