#pragma once
// GAMEDATA.DAT, the raffle counters of both periods: one record, whose file also carries
// the game lock (data/game_lock.h).

#include "data/lottery_records.h"

RaffleCounters LoadCounters();
void SaveCounters(const RaffleCounters& counters);
// A first run starts both raffle periods at ticket number 1000. `justCreated`: the game
// lock's open made GAMEDATA.DAT, which then gets its first record unless another node,
// starting at the same moment, already wrote it.
RaffleCounters LoadOrCreateCounters(bool justCreated);

// Gives a raffle ticket the next number of its period and counts the sale there; any other
// ticket leaves the counters as they are. Writes nothing.
void NumberTicket(TicketRecord& ticket, RaffleCounters& counters);
