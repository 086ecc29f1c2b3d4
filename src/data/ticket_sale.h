#pragma once
// The sale of a ticket: the bank debit, the raffle number, the ticket and the caller's spent
// total written as one change of money.

#include <string_view>

#include "data/bank_records.h"
#include "data/game_lock.h"
#include "data/held_record.h"
#include "data/lottery_records.h"
#include "machine/platform.h"

// The bank account holds the ticket's price.
bool CanAfford(const BankAccountRecord& bank, const TicketRecord& ticket);

// Sells `ticket` (its kind, numbers, owner and price set) to the caller: takes the game lock
// and the bank record lock, reads every record again and makes the sale against what is
// there. False, with nothing written, when the bank no longer holds the price (another node
// or the bank door took from it since); the records read again stay held. True: the ticket
// is stored, numbered when a raffle's, and the held records and `counters` are what was
// written. A run-time error ends the run as ever, the door log saying whether the ticket
// was stored first.
bool RecordSale(Platform& platform, const LockTalk& talk, std::string_view callerName,
                const HeldRecord<BankAccountRecord>& bank, const HeldRecord<LotteryAccount>& lottery,
                RaffleCounters& counters, TicketRecord& ticket);
