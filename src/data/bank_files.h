#pragma once
// The bank door's files as the lottery uses them: the callers' accounts in DEPOSIT.DAT
// (read and written a record at a time) and the bankbook each move is entered in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/bank_records.h"
#include "data/door_files.h"
#include "data/record_file.h"
#include "data/record_at.h"
#include "machine/platform.h"

inline constexpr RecordsByIndex<BankAccountRecord, DecodeBankAccount> kBankAccounts{kBankAccountsFile};

// The first of the bank door's files a transfer needs that is missing, tested in the order
// the bank door's files are needed.
std::optional<std::string> MissingBankFile();

// What a transfer dialog reads of the bank door's files as it opens: DEPOSIT.CFG must be
// there though nothing in it is used, DEPOSIT.SEC gives the limit table (its first 100
// records), and DEPOSIT.DAT stays open, at the caller's record, for the dialog's closing
// write.
struct BankForTransfer {
  RecordFile accounts;
  std::vector<BankLimitRecord> limits;
};
BankForTransfer OpenBankForTransfer(int32_t bankIndex);

// Appends the entry "[date - time] message" for `name`, and the balance and rule entries
// behind it when `name` equals the current account's stored name exactly.
void AddBankbookEntry(Clock& clock, const BankAccountRecord& currentAccount, std::string_view name,
                      std::string_view message);
// The entries AddBankbookEntry appends, for a change that appends them itself.
std::vector<uint8_t> BankbookEntries(Clock& clock, const BankAccountRecord& currentAccount, std::string_view name,
                                     std::string_view message);
void CreateBankbookIfMissing();
