#pragma once
// The write operations on the bank door's files.

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/bank_records.h"
#include "data/door_files.h"
#include "machine/platform.h"

// Writes the whole record over its place in DEPOSIT.DAT.
void SaveBankAccount(const BankAccountRecord& account, int32_t recordIndex);

// Appends the entry "[date - time] message" for `name`, and the balance and rule entries
// behind it when `name` equals the current account's stored name exactly.
void AddBankbookEntry(Clock& clock, const BankAccountRecord& currentAccount, std::string_view name,
                      std::string_view message);
// The entries AddBankbookEntry appends, for a change that appends them itself.
std::vector<uint8_t> BankbookEntries(Clock& clock, const BankAccountRecord& currentAccount, std::string_view name,
                                     std::string_view message);
void CreateBankbookIfMissing();
