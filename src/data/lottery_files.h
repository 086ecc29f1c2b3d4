#pragma once
// The write operations shared by the screens and runs on the lottery's own files.

#include <cstdint>

#include "data/door_files.h"
#include "data/lottery_records.h"

// Stores a newly bought ticket: numbers a raffle ticket from the counters, writes the
// counters to GAMEDATA.DAT (for every kind), then appends the ticket to TICKETS.DAT at the
// boundary after its last whole record. TICKETS.DAT is created when missing. `stored`, when
// given, turns true as soon as the ticket is in the file, so a caller can tell a failure
// after that point (closing the file) from one that left no ticket.
void AppendTicket(TicketRecord& ticket, RaffleCounters& counters, bool* stored = nullptr);

// Gives a raffle ticket the next number of its period and counts the sale there; any other
// ticket leaves the counters as they are. AppendTicket does this itself.
void NumberTicket(TicketRecord& ticket, RaffleCounters& counters);
