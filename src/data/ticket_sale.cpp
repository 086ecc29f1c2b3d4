#include "data/ticket_sale.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/byte_order.h"
#include "data/counted_string.h"
#include "data/counters_store.h"
#include "data/door_files.h"
#include "data/door_log.h"
#include "data/intent_record.h"
#include "data/planned_write.h"
#include "data/record_file.h"
#include "data/sale_hand_over.h"
#include "data/ticket_store.h"
#include "machine/program_end.h"
#include "util/number_text.h"
#include "util/text.h"

bool CanAfford(const BankAccountRecord& bank, const TicketRecord& ticket) {
  return bank.timeBalance() >= ticket.timeAmount && bank.kbBalance() >= ticket.kbAmount;
}

namespace {

// Sales made in one hold at the most, the holder's own among them: a hold of eight is still
// short beside a waiter's patience, and more than eight waiting at once are rare but for
// a host of many busy nodes, where the next holder takes the rest.
constexpr std::size_t kMostSalesInHold = 8;
constexpr std::size_t kOwn = static_cast<std::size_t>(-1);

// A sale of the hold: the seller's records as it holds them, read again under the lock.
struct Sale {
  enum class State { kPending, kRefused, kSold };
  Sale(CountedString<35> name, const HeldRecord<BankAccountRecord>& heldBank,
       const HeldRecord<LotteryAccount>& heldLottery, const TicketRecord& sold, std::size_t posted = kOwn)
      : caller(std::move(name)), bank(heldBank), lottery(heldLottery), ticket(sold), claim(posted) {}
  CountedString<35> caller;
  HeldRecord<BankAccountRecord> bank;
  HeldRecord<LotteryAccount> lottery;
  TicketRecord ticket;
  std::size_t claim;  // which of the posted sales; kOwn, the holder's
  State state = State::kPending;
  BankAccountRecord bankAfter;
  LotteryAccount lotteryAfter;
};

// Another node's records as it left them, which its Sale works on.
struct LeftRecords {
  BankAccountRecord bankHeld;
  std::optional<BankAccountRecord> bankSeen;
  LotteryAccount lotteryHeld;
  std::optional<LotteryAccount> lotterySeen;
};

HandedSale Handed(std::string_view callerName, const HeldRecord<BankAccountRecord>& bank,
                  const HeldRecord<LotteryAccount>& lottery, const RaffleCounters& counters, const TicketRecord& ticket) {
  HandedSale sale;
  CountedString<35>(callerName).encodeInto(sale.caller);
  sale.bankIndex = bank.index;
  sale.bankHeld = Encode(bank.held);
  sale.bankSeenKnown = bank.seen.has_value();
  if (bank.seen) sale.bankSeen = Encode(*bank.seen);
  sale.lotteryIndex = lottery.index;
  sale.lotteryHeld = Encode(lottery.held);
  sale.lotterySeenKnown = lottery.seen.has_value();
  if (lottery.seen) sale.lotterySeen = Encode(*lottery.seen);
  sale.ticket = Encode(ticket);
  sale.counters = Encode(counters);
  return sale;
}

LeftRecords RecordsOf(const HandedSale& sale) {
  LeftRecords records{DecodeBankAccount(sale.bankHeld), std::nullopt, DecodeLotteryAccount(sale.lotteryHeld),
                      std::nullopt};
  if (sale.bankSeenKnown) records.bankSeen = DecodeBankAccount(sale.bankSeen);
  if (sale.lotterySeenKnown) records.lotterySeen = DecodeLotteryAccount(sale.lotterySeen);
  return records;
}

void LogFailedSale(const std::string& name, const TicketRecord& ticket, const RunTimeError& error, bool committed) {
  if (committed) {
    LogEvent("purchase: ticket of " + name + " stored, then: " + error.detail);
    return;
  }
  LogEvent("purchase: ticket of " + name + " not stored: " + error.detail);
  LogEvent("purchase: price of " + DecimalText(ticket.timeAmount) + " minute(s) and " +
           DecimalText(ticket.kbAmount) + " KByte(s) returned to the bank account of " + name);
}

// What the holder answered, taken as the seller's own sale's end.
bool TakeAnswer(const HandedSale& answer, std::string_view callerName, const HeldRecord<BankAccountRecord>& heldBank,
                const HeldRecord<LotteryAccount>& heldLottery, RaffleCounters& heldCounters, TicketRecord& heldTicket) {
  switch (answer.outcome) {
    case HandedSale::kSold:
      Keep(heldBank, DecodeBankAccount(answer.bankHeld));
      Keep(heldLottery, DecodeLotteryAccount(answer.lotteryHeld));
      heldCounters = DecodeRaffleCounters(answer.counters);
      heldTicket = DecodeTicket(answer.ticket);
      return true;
    case HandedSale::kRefused:
      Keep(heldBank, DecodeBankAccount(answer.bankHeld));
      return false;
    default: {
      const RunTimeError error{answer.errorCode, std::string(answer.error.data(), answer.errorLength)};
      LogFailedSale(std::string(callerName), heldTicket, error, answer.committed);
      throw error;
    }
  }
}

// A holder that took this sale stopped in its hold (killed) and the leftover change is
// settled: whether that change, completed, sold the ticket, told by the caller's USERDATA.DAT
// record, which only this caller's sessions write. Empty when it is neither of the two.
std::optional<bool> SoldByStoppedHolder(const HandedSale& left) {
  if (!left.witnessed) return false;  // stopped before its change was written
  const std::vector<uint8_t> now = BytesAt(IntentFile::kLotteryAccounts,
                                           int64_t{left.lotteryIndex} * static_cast<int64_t>(LotteryAccount::kSize),
                                           LotteryAccount::kSize);
  if (std::equal(now.begin(), now.end(), left.lotteryAfter.begin(), left.lotteryAfter.end())) return true;
  if (std::equal(now.begin(), now.end(), left.lotteryBefore.begin(), left.lotteryBefore.end())) return false;
  return std::nullopt;
}

HandedSale Answer(const HandedSale& posted, const Sale& sale, const RaffleCounters& counters) {
  HandedSale answer = posted;
  if (sale.state == Sale::State::kSold) {
    answer.outcome = HandedSale::kSold;
    answer.bankHeld = Encode(sale.bankAfter);
    answer.lotteryHeld = Encode(sale.lotteryAfter);
    answer.counters = Encode(counters);
    answer.ticket = Encode(sale.ticket);
  } else {
    answer.outcome = HandedSale::kRefused;
    answer.bankHeld = Encode(sale.bank.held);
  }
  return answer;
}

HandedSale Failure(const HandedSale& posted, const Sale& sale, const RunTimeError& error, bool committed) {
  if (sale.state == Sale::State::kRefused) return Answer(posted, sale, RaffleCounters{});
  HandedSale answer = posted;
  answer.outcome = HandedSale::kFailed;
  answer.committed = committed && sale.state == Sale::State::kSold;
  answer.errorCode = error.code;
  answer.errorLength = static_cast<uint8_t>(std::min(error.detail.size(), answer.error.size()));
  std::copy_n(error.detail.begin(), answer.errorLength, answer.error.begin());
  return answer;
}

}  // namespace

// The sale as one change (data/intent_record.h), in the order bank debits, counters,
// tickets, spent totals; the tickets' append is its commit. Every record is read again under
// the locks and the change made to what is there, so each ticket gets the next number
// whichever node sold the last one, and each price is checked against the balance as it is
// now. Sales other nodes left for this hold (data/sale_hand_over.h) go in the same change,
// after this node's. A ticket that cannot be stored is not sold: the price goes back and the
// raffle number with it, then the run ends with the error. A ticket already in its file
// stays sold, with its spent total, even when a later write fails.
bool RecordSale(Platform& platform, const LockTalk& talk, std::string_view callerName,
                const HeldRecord<BankAccountRecord>& heldBank, const HeldRecord<LotteryAccount>& heldLottery,
                RaffleCounters& heldCounters, TicketRecord& heldTicket) {
  SaleLeftForHolder left(Handed(callerName, heldBank, heldLottery, heldCounters, heldTicket));
  const LockHandOver hooks = left.hooks();
  PosterWakes wakes;
  // Made room for before the lock: an allocation in the hold is a cold one.
  std::vector<Sale> sales;
  sales.reserve(kMostSalesInHold);
  const std::string name(callerName);
  GameLock lock(platform, talk, hooks);
  if (left.done() || lock.held()) {
    switch (left.takeBack()) {
      case SaleLeftForHolder::Fate::kDone:
        return TakeAnswer(left.answer(), callerName, heldBank, heldLottery, heldCounters, heldTicket);
      case SaleLeftForHolder::Fate::kHolderStopped: {
        const std::optional<bool> sold = SoldByStoppedHolder(left.answer());
        if (!sold) {
          LogEvent("purchase: ticket of " + name + " left to another node, which ended in its hold; " + kAccountsFile +
                   " changed since, so whether it was sold is not known");
          throw RunTimeError{dos_error::kReadError, std::string(kAccountsFile) + ": sale of another node's hold not known"};
        }
        if (*sold) return TakeAnswer(left.answer(), callerName, heldBank, heldLottery, heldCounters, heldTicket);
        break;  // never made: made now, in this hold
      }
      case SaleLeftForHolder::Fate::kNotLeft:
        break;
    }
  }

  ChangeFailure failure;
  std::optional<HeldOverSales> others;
  std::array<LeftRecords, kMostSalesInHold - 1> records;  // the posted sales' own, in place
  // Let go before the game lock.
  std::optional<BankRecordLock> ownBankRecord;
  std::array<std::optional<BankRecordLock>, kMostSalesInHold - 1> bankRecords;
  RaffleCounters counters = heldCounters;
  try {
    ownBankRecord.emplace(platform, heldBank.index, talk);
    sales.emplace_back(CountedString<35>(callerName), heldBank, heldLottery, heldTicket);
    const bool countersKept = RecordFile::KeptIfThere(kCountersFile, RaffleCounters::kSize) != nullptr;
    if (lock.held() && countersKept) {
      others.emplace(lock.lockedFile(), kMostSalesInHold - 1, wakes);
      for (std::size_t n = 0; n < others->size(); ++n) {
        const HandedSale& posted = others->sale(n);
        // One caller on two nodes: his second sale builds on the first, so it waits its turn.
        const bool sameCaller = std::any_of(sales.begin(), sales.end(), [&](const Sale& sale) {
          return sale.bank.index == posted.bankIndex || sale.lottery.index == posted.lotteryIndex;
        });
        if (sameCaller || !bankRecords[n].emplace(platform, posted.bankIndex, BankRecordLock::IfFree{}).taken()) {
          others->putBack(n);
          continue;
        }
        LeftRecords& held = records[n] = RecordsOf(posted);
        sales.emplace_back(CountedString<35>::decodeFrom(posted.caller),
                           HeldRecord<BankAccountRecord>{held.bankHeld, held.bankSeen, posted.bankIndex},
                           HeldRecord<LotteryAccount>{held.lotteryHeld, held.lotterySeen, posted.lotteryIndex},
                           DecodeTicket(posted.ticket), n);
      }
    }
    for (Sale& sale : sales) {
      Reread(sale.bank);
      if (!CanAfford(sale.bank.held, sale.ticket)) {
        sale.state = Sale::State::kRefused;
        continue;
      }
      Reread(sale.lottery);
      sale.state = Sale::State::kSold;
    }
    const auto sold = [](const Sale& sale) { return sale.state == Sale::State::kSold; };
    if (std::any_of(sales.begin(), sales.end(), sold)) {
      if (countersKept) counters = LoadCounters();
      std::vector<uint8_t> ticketBytes;
      for (Sale& sale : sales) {
        if (!sold(sale)) continue;
        NumberTicket(sale.ticket, counters);
        sale.bankAfter = sale.bank.held;
        sale.bankAfter.setTimeBalance(Wrap32(int64_t{sale.bankAfter.timeBalance()} - sale.ticket.timeAmount));
        sale.bankAfter.setKbBalance(Wrap32(int64_t{sale.bankAfter.kbBalance()} - sale.ticket.kbAmount));
        sale.lotteryAfter = sale.lottery.held;
        sale.lotteryAfter.timeSpent = Wrap32(int64_t{sale.lotteryAfter.timeSpent} + sale.ticket.timeAmount);
        sale.lotteryAfter.kbSpent = Wrap32(int64_t{sale.lotteryAfter.kbSpent} + sale.ticket.kbAmount);
        const auto bytes = Encode(sale.ticket);
        ticketBytes.insert(ticketBytes.end(), bytes.begin(), bytes.end());
      }
      RecordFile& tickets = RecordFile::Kept(kTicketsFile, TicketRecord::kSize, RecordFile::Missing::kCreate);
      const int64_t ticketPlace = tickets.recordCount() * static_cast<int64_t>(TicketRecord::kSize);
      const auto first = std::find_if(sales.begin(), sales.end(), sold);
      IntentRecord change{IntentKind::kSale, first->caller, 0, {}};
      change.writes.reserve(2 * sales.size() + 2);
      for (const Sale& sale : sales) {
        if (sold(sale)) change.writes.push_back(RecordRewrite(IntentFile::kBankAccounts, sale.bank.index, Encode(sale.bankAfter)));
      }
      change.writes.push_back(RecordRewrite(IntentFile::kCounters, 0, Encode(counters)));
      change.commit = static_cast<uint8_t>(change.writes.size());
      change.writes.push_back(RecordAppend(IntentFile::kTickets, ticketPlace, std::move(ticketBytes)));
      for (const Sale& sale : sales) {
        if (!sold(sale)) continue;
        const PlannedWrite& write = change.writes.emplace_back(
            RecordRewrite(IntentFile::kLotteryAccounts, sale.lottery.index, Encode(sale.lotteryAfter)));
        if (sale.claim != kOwn) {
          others->witness(sale.claim, write.before, Answer(others->sale(sale.claim), sale, counters));
        }
      }
      MakeChange(platform, change, &failure);
    }
  } catch (const RunTimeError& error) {
    for (const Sale& sale : sales) {
      if (sale.claim != kOwn) others->answer(sale.claim, Failure(others->sale(sale.claim), sale, error, failure.committed));
    }
    if (sales.empty() || sales.front().state != Sale::State::kRefused) {
      LogFailedSale(name, heldTicket, error, failure.committed && !sales.empty() && sales.front().state == Sale::State::kSold);
    }
    throw;
  }
  for (const Sale& sale : sales) {
    if (sale.claim != kOwn) others->answer(sale.claim, Answer(others->sale(sale.claim), sale, counters));
  }
  const Sale& own = sales.front();
  if (own.state != Sale::State::kSold) return false;
  Keep(heldBank, own.bankAfter);
  Keep(heldLottery, own.lotteryAfter);
  heldCounters = counters;
  heldTicket = own.ticket;
  return true;
}
