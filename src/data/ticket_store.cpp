/*
 * Writes single tickets as whole encoded records, either appended through the kept file or
 * rewritten in place through the caller's own.
 */
#include "data/ticket_store.h"

#include "data/door_files.h"
#include "data/record_file.h"
#include "util/text.h"

void AppendTicket(const TicketRecord& ticket) {
  RecordFile::Kept(kTicketsFile, TicketRecord::kSize, RecordFile::Missing::kCreate).append(Encode(ticket));
}

void MarkLosingSeen(RecordFile& tickets, int64_t index, TicketRecord& ticket) {
  ticket.state = static_cast<uint8_t>(TicketState::LosingSeen);
  tickets.writeAt(index, Encode(ticket));
}

void CreateTicketsFileIfMissing() {
  // Tickets already stored are left alone.
  if (FileExists(kTicketsFile)) return;
  RecordFile::Create(kTicketsFile, TicketRecord::kSize).close();
}
