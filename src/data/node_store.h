#pragma once
// Typed loads and saves of the node's shared records. The screens still call each save
// themselves, in their own order of writes, inside a GameLock (data/game_lock.h).

#include <cstdint>
#include <optional>

#include "data/bank_records.h"
#include "data/lottery_records.h"

RaffleCounters LoadCounters();
void SaveCounters(const RaffleCounters& counters);
// A first run starts both raffle periods at ticket number 1000. `justCreated`: the game
// lock's open made GAMEDATA.DAT, which then gets its first record unless another node,
// starting at the same moment, already wrote it.
RaffleCounters LoadOrCreateCounters(bool justCreated);

void CreateTicketsFileIfMissing();

BankAccountRecord LoadBankAccount(int32_t recordIndex);
LotteryAccount LoadLotteryAccount(int32_t recordIndex);

// The caller's record read again under the lock. `held` becomes what is on disk when that
// differs from what this run last saw there (`seen`): another session wrote it since, and
// the change about to be made must build on that. Otherwise `held` stays as it is; a run
// that has not seen the record (no `seen`) holds the only copy and reads nothing.
void RefreshBankAccount(BankAccountRecord& held, const std::optional<BankAccountRecord>& seen, int32_t recordIndex);
void RefreshLotteryAccount(LotteryAccount& held, const std::optional<LotteryAccount>& seen, int32_t recordIndex);
