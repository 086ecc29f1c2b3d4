#pragma once
// The caller's lottery winnings moved into his bank door account, minutes or KBytes, each
// move one change of money, and the closing write of both records as the dialog ends.

#include <cstdint>
#include <functional>
#include <string_view>

#include "data/bank_records.h"
#include "data/game_lock.h"
#include "data/held_record.h"
#include "data/lottery_records.h"
#include "data/record_file.h"
#include "machine/platform.h"

enum class WinningsUnit { kMinutes, kKbytes };

// Room left in the bank, no more than the lottery holds, never below 0. The room is
// counted in 64 bits: a maximum of 2147483647 less a negative balance is no full account.
int32_t Transferable(int32_t maximum, int32_t bankBalance, int32_t lotteryBalance);

// Moves `amount` from the lottery account to the bank account, both read again under the
// game lock and the bank record lock, and enters it in the bankbook. False, with nothing
// written, when the records read again no longer allow the amount under `maximum` (another
// session of the caller moved his winnings meanwhile). `allowed` is called once the move is
// allowed, before its first write.
bool MoveWinnings(Platform& platform, const LockTalk& talk, std::string_view callerName,
                  const HeldRecord<BankAccountRecord>& bank, const HeldRecord<LotteryAccount>& lottery,
                  WinningsUnit unit, int32_t amount, int32_t maximum, const std::function<void()>& allowed);

// Both records read again under the locks and written back, the bank record through the
// dialog's own open DEPOSIT.DAT. Every move already wrote its change; this rewrite keeps
// what another session of the caller wrote since.
void SaveBothAccounts(Platform& platform, const LockTalk& talk, const HeldRecord<BankAccountRecord>& bank,
                      const HeldRecord<LotteryAccount>& lottery, RecordFile& bankAccounts);
