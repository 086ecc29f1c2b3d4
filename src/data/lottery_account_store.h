#pragma once
// USERDATA.DAT, the callers' lottery accounts: what each spent and won, and the winnings
// not yet moved to the bank. One record a caller, found by name when he enters.

#include "data/door_files.h"
#include "data/lottery_records.h"
#include "data/record_at.h"

inline constexpr RecordsByIndex<LotteryAccount, DecodeLotteryAccount> kLotteryAccounts{kAccountsFile};
