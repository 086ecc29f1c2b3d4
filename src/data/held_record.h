#pragma once
// One of the caller's records as a run holds it between two changes: the copy in memory,
// the copy it last read or wrote on disk, and its place in the file. A change reads the
// record again under the lock and builds on what another session of the caller wrote since.

#include <cstdint>
#include <optional>

#include "data/bank_files.h"
#include "data/bank_records.h"
#include "data/lottery_account_store.h"
#include "data/lottery_records.h"

template <typename Record>
struct HeldRecord {
  Record& held;
  std::optional<Record>& seen;
  int32_t index;
};

// The record read again (RecordsByIndex::refresh), and what the run now has seen on disk.
inline void Reread(const HeldRecord<BankAccountRecord>& bank) {
  kBankAccounts.refresh(bank.held, bank.seen, bank.index);
  bank.seen = bank.held;
}
inline void Reread(const HeldRecord<LotteryAccount>& lottery) {
  kLotteryAccounts.refresh(lottery.held, lottery.seen, lottery.index);
  lottery.seen = lottery.held;
}

// A change made and written: memory and the copy last seen on disk both become `written`.
template <typename Record>
void Keep(const HeldRecord<Record>& record, const Record& written) {
  record.held = written;
  record.seen = written;
}
