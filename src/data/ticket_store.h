#pragma once
// TICKETS.DAT, every ticket sold and not yet purged, in the order of sale. The draw and the
// review scan it in blocks (data/ticket_blocks.h).

#include <cstdint>

#include "data/lottery_records.h"
#include "data/record_file.h"

// Appends the ticket at the boundary after the file's last whole record, creating the file
// when missing. Writes nothing else: a raffle ticket is numbered first (NumberTicket).
void AppendTicket(const TicketRecord& ticket);

void CreateTicketsFileIfMissing();

// A losing ticket the caller has now been shown: `ticket`, the record at `index` of the open
// `tickets`, becomes seen there and in memory, so the next purge drops it.
void MarkLosingSeen(RecordFile& tickets, int64_t index, TicketRecord& ticket);
