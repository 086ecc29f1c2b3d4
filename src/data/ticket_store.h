#pragma once
// TICKETS.DAT, every ticket sold and not yet purged, in the order of sale. The draw and the
// review scan it in blocks (data/ticket_blocks.h).

#include "data/lottery_records.h"

// Appends the ticket at the boundary after the file's last whole record, creating the file
// when missing. Writes nothing else: a raffle ticket is numbered first (NumberTicket).
void AppendTicket(const TicketRecord& ticket);

void CreateTicketsFileIfMissing();
