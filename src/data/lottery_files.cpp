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
  if (!FileExists(kTicketsFile)) RecordFile::Create(kTicketsFile, TicketRecord::kSize).close();

  NumberTicket(ticket, counters);

  RecordFile countersFile = RecordFile::Open(kCountersFile, RaffleCounters::kSize);
  countersFile.writeAt(0, Encode(counters));
  countersFile.close();

  RecordFile tickets = RecordFile::Open(kTicketsFile, TicketRecord::kSize);
  tickets.append(Encode(ticket));
  if (stored != nullptr) *stored = true;
  tickets.close();
}

void NumberTicket(TicketRecord& ticket, RaffleCounters& counters) {
  if (ticket.kind == static_cast<uint8_t>(GameKind::WeeklyRaffle)) {
    NumberRaffleTicket(ticket, counters.weeklySold, counters.weeklyNextNumber);
  }
  if (ticket.kind == static_cast<uint8_t>(GameKind::MonthlyRaffle)) {
    NumberRaffleTicket(ticket, counters.monthlySold, counters.monthlyNextNumber);
  }
}

void SaveLotteryAccount(const LotteryAccount& account, int32_t recordIndex) {
  RecordFile accounts = RecordFile::Open(kAccountsFile, LotteryAccount::kSize);
  accounts.writeAt(recordIndex, Encode(account));
  accounts.close();
}
