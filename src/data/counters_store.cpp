#include "data/counters_store.h"

#include "data/byte_order.h"
#include "data/door_files.h"
#include "data/record_at.h"
#include "data/record_file.h"
#include "machine/program_end.h"

namespace {

// The next number of the ticket's raffle period, used up together with one more sale.
void NumberRaffleTicket(TicketRecord& ticket, int32_t& sold, int32_t& nextNumber) {
  ticket.raffleNumber = nextNumber;
  sold = Wrap32(int64_t{sold} + 1);
  nextNumber = Wrap32(int64_t{nextNumber} + 1);
}

}  // namespace

RaffleCounters LoadCounters() { return LoadRecordAt<RaffleCounters>(kCountersFile, 0, DecodeRaffleCounters); }

void SaveCounters(const RaffleCounters& counters) { SaveRecordAt(kCountersFile, 0, counters); }

RaffleCounters LoadOrCreateCounters(bool justCreated) {
  if (justCreated) {
    RecordFile file = RecordFile::Open(kCountersFile, RaffleCounters::kSize);
    if (file.byteLength() == 0) {
      const RaffleCounters fresh{0, 0, 1000, 1000};
      try {
        file.append(Encode(fresh));
        file.close();
      } catch (const RunTimeError&) {
        // An empty or partial GAMEDATA.DAT would fail every later start: none at all, and
        // the next run makes it again.
        try {
          EraseFile(kCountersFile);
        } catch (const RunTimeError&) {
        }
        throw;
      }
      return fresh;
    }
    file.close();
  }
  return LoadCounters();
}

void NumberTicket(TicketRecord& ticket, RaffleCounters& counters) {
  if (ticket.kind == static_cast<uint8_t>(GameKind::WeeklyRaffle)) {
    NumberRaffleTicket(ticket, counters.weeklySold, counters.weeklyNextNumber);
  }
  if (ticket.kind == static_cast<uint8_t>(GameKind::MonthlyRaffle)) {
    NumberRaffleTicket(ticket, counters.monthlySold, counters.monthlyNextNumber);
  }
}
