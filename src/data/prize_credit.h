#pragma once
// A winning ticket's prize credited to the caller's lottery account as one change of money.

#include <cstdint>
#include <string_view>

#include "data/held_record.h"
#include "data/lottery_records.h"
#include "machine/platform.h"

struct Prize {
  int32_t minutes = 0;
  int32_t kbytes = 0;
};

// Marks `ticket`, the record at `ticketIndex` of TICKETS.DAT, credited and adds `prize` to
// the lottery account read again; `ticket` and the held account become what was written.
// Made under the game lock the caller holds (the review's page), with no key wait between.
void CreditPrize(Platform& platform, std::string_view callerName, const HeldRecord<LotteryAccount>& lottery,
                 TicketRecord& ticket, int64_t ticketIndex, const Prize& prize);
