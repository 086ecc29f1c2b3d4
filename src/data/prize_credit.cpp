#include "data/prize_credit.h"

#include "data/byte_order.h"
#include "data/counted_string.h"
#include "data/intent_record.h"
#include "data/planned_write.h"

// The credit as one change (data/intent_record.h): the ticket marked credited, then the
// prize added to the lottery account read again under the lock; the mark is its commit.
void CreditPrize(Platform& platform, std::string_view callerName, const HeldRecord<LotteryAccount>& lottery,
                 TicketRecord& ticket, int64_t ticketIndex, const Prize& prize) {
  Reread(lottery);
  TicketRecord credited = ticket;
  credited.state = static_cast<uint8_t>(TicketState::WinningCredited);
  LotteryAccount account = lottery.held;
  account.timeWon = Wrap32(int64_t{account.timeWon} + prize.minutes);
  account.kbWon = Wrap32(int64_t{account.kbWon} + prize.kbytes);
  account.timeBalance = Wrap32(int64_t{account.timeBalance} + prize.minutes);
  account.kbBalance = Wrap32(int64_t{account.kbBalance} + prize.kbytes);

  IntentRecord credit{IntentKind::kPrizeCredit, CountedString<35>(callerName), 0, {}};
  credit.writes.push_back(RecordRewrite(IntentFile::kTickets, ticketIndex, Encode(credited)));
  credit.writes.push_back(RecordRewrite(IntentFile::kLotteryAccounts, lottery.index, Encode(account)));
  MakeChange(platform, credit, nullptr);
  ticket = credited;
  Keep(lottery, account);
}
