#include "data/lottery_files.h"

#include "data/byte_order.h"
#include "data/record_file.h"
#include "util/text.h"

namespace {

// The next number of the ticket's raffle period, used up together with one more sale.
void NumberRaffleTicket(TicketRecord& ticket, int32_t& sold, int32_t& nextNumber) {
  ticket.raffleNumber = nextNumber;
  sold = Wrap32(int64_t{sold} + 1);
  nextNumber = Wrap32(int64_t{nextNumber} + 1);
}

}  // namespace

// The counters reach the disk before the ticket: a run that ends in between loses a raffle
// number, never hands one out twice.
void AppendTicket(TicketRecord& ticket, RaffleCounters& counters, bool* stored) {
  RecordFile& tickets = RecordFile::Kept(kTicketsFile, TicketRecord::kSize, RecordFile::Missing::kCreate);

  NumberTicket(ticket, counters);

  RecordFile::Kept(kCountersFile, RaffleCounters::kSize).writeAt(0, Encode(counters));

  tickets.append(Encode(ticket));
  if (stored != nullptr) *stored = true;
}

void NumberTicket(TicketRecord& ticket, RaffleCounters& counters) {
  if (ticket.kind == static_cast<uint8_t>(GameKind::WeeklyRaffle)) {
    NumberRaffleTicket(ticket, counters.weeklySold, counters.weeklyNextNumber);
  }
  if (ticket.kind == static_cast<uint8_t>(GameKind::MonthlyRaffle)) {
    NumberRaffleTicket(ticket, counters.monthlySold, counters.monthlyNextNumber);
  }
}
