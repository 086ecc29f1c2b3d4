#include "data/ticket_sale.h"

#include <string>

#include "data/byte_order.h"
#include "data/counted_string.h"
#include "data/counters_store.h"
#include "data/door_files.h"
#include "data/door_log.h"
#include "data/intent_record.h"
#include "data/planned_write.h"
#include "data/record_file.h"
#include "data/ticket_store.h"
#include "machine/program_end.h"
#include "util/number_text.h"
#include "util/text.h"

bool CanAfford(const BankAccountRecord& bank, const TicketRecord& ticket) {
  return bank.timeBalance() >= ticket.timeAmount && bank.kbBalance() >= ticket.kbAmount;
}

// The sale as one change (data/intent_record.h), in the order bank debit, counters, ticket,
// spent total; the ticket's append is its commit. Every record is read again under the
// locks and the change made to what is there, so the ticket gets the next number whichever
// node sold the last one, and the price is checked against the balance as it is now. A
// ticket that cannot be stored is not sold: the price goes back and the raffle number with
// it, then the run ends with the error. A ticket already in its file stays sold, with its
// spent total, even when a later write fails.
bool RecordSale(Platform& platform, const LockTalk& talk, std::string_view callerName,
                const HeldRecord<BankAccountRecord>& heldBank, const HeldRecord<LotteryAccount>& heldLottery,
                RaffleCounters& heldCounters, TicketRecord& heldTicket) {
  GameLock lock(platform, talk);
  ChangeFailure failure;
  BankAccountRecord bank = heldBank.held;
  LotteryAccount lottery = heldLottery.held;
  RaffleCounters counters = heldCounters;
  TicketRecord ticket = heldTicket;
  try {
    BankRecordLock bankRecord(platform, heldBank.index, talk);
    Reread(heldBank);
    if (!CanAfford(heldBank.held, heldTicket)) return false;
    Reread(heldLottery);
    if (RecordFile::KeptIfThere(kCountersFile, RaffleCounters::kSize) != nullptr) heldCounters = LoadCounters();
    bank = heldBank.held;
    lottery = heldLottery.held;
    counters = heldCounters;
    NumberTicket(ticket, counters);
    bank.setTimeBalance(Wrap32(int64_t{bank.timeBalance()} - ticket.timeAmount));
    bank.setKbBalance(Wrap32(int64_t{bank.kbBalance()} - ticket.kbAmount));
    lottery.timeSpent = Wrap32(int64_t{lottery.timeSpent} + ticket.timeAmount);
    lottery.kbSpent = Wrap32(int64_t{lottery.kbSpent} + ticket.kbAmount);

    RecordFile& tickets = RecordFile::Kept(kTicketsFile, TicketRecord::kSize, RecordFile::Missing::kCreate);
    const int64_t ticketPlace = tickets.recordCount() * static_cast<int64_t>(TicketRecord::kSize);
    const auto ticketBytes = Encode(ticket);
    IntentRecord sale{IntentKind::kSale, CountedString<35>(callerName), 2, {}};
    sale.writes.reserve(4);
    sale.writes.push_back(RecordRewrite(IntentFile::kBankAccounts, heldBank.index, Encode(bank)));
    sale.writes.push_back(RecordRewrite(IntentFile::kCounters, 0, Encode(counters)));
    sale.writes.push_back(RecordAppend(IntentFile::kTickets, ticketPlace, {ticketBytes.begin(), ticketBytes.end()}));
    sale.writes.push_back(RecordRewrite(IntentFile::kLotteryAccounts, heldLottery.index, Encode(lottery)));
    MakeChange(platform, sale, &failure);
  } catch (const RunTimeError& error) {
    const std::string name(callerName);
    if (failure.committed) {
      LogEvent("purchase: ticket of " + name + " stored, then: " + error.detail);
      throw;
    }
    LogEvent("purchase: ticket of " + name + " not stored: " + error.detail);
    LogEvent("purchase: price of " + DecimalText(heldTicket.timeAmount) + " minute(s) and " +
             DecimalText(heldTicket.kbAmount) + " KByte(s) returned to the bank account of " + name);
    throw;
  }
  Keep(heldBank, bank);
  Keep(heldLottery, lottery);
  heldCounters = counters;
  heldTicket = ticket;
  return true;
}
