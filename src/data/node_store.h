#pragma once
// Typed loads and saves of the node's shared records. The screens still call each save
// themselves, in their own order of writes, inside a GameLock (data/game_lock.h).

#include "data/lottery_records.h"

RaffleCounters LoadCounters();
void SaveCounters(const RaffleCounters& counters);
// A first run starts both raffle periods at ticket number 1000. `justCreated`: the game
// lock's open made GAMEDATA.DAT, which then gets its first record unless another node,
// starting at the same moment, already wrote it.
RaffleCounters LoadOrCreateCounters(bool justCreated);

void CreateTicketsFileIfMissing();
