#pragma once
// A bank account record with a name and balances and every other byte zero, for the tests
// that hand one to the bank files.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "data/bank_records.h"

inline BankAccountRecord BankAccountOf(std::string_view name, int32_t minutes, int32_t kbytes) {
  BankAccountRecord account;
  account.raw[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), account.raw.begin() + 1);
  account.setTimeBalance(minutes);
  account.setKbBalance(kbytes);
  return account;
}
