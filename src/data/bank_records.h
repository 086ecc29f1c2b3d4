#pragma once
// The bank door's records: DEPOSIT.DAT, DEPOSIT.SEC, BANKBOOK.DAT. Only the fields this
// door interprets are decoded; every other byte is kept and written back as it was read.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "data/counted_string.h"

struct BankAccountRecord {
  static constexpr std::size_t kSize = 151;
  static constexpr std::size_t kNameCapacity = 39;
  std::array<uint8_t, kSize> raw{};  // the record exactly as stored, balances included

  // The stored name, its length byte clamped to 39.
  std::string name() const;
  int32_t timeBalance() const;
  int32_t kbBalance() const;
  void setTimeBalance(int32_t minutes);
  void setKbBalance(int32_t kbytes);
  bool operator==(const BankAccountRecord&) const = default;
};

struct BankLimitRecord {
  static constexpr std::size_t kSize = 61;
  std::array<uint8_t, kSize> raw{};

  int32_t securityLevel() const;
  int32_t maxTimeBalance() const;
  int32_t maxKbBalance() const;
};

struct BankbookEntry {
  static constexpr std::size_t kSize = 121;
  CountedString<35> name;
  CountedString<8> date;
  CountedString<75> text;
  bool operator==(const BankbookEntry&) const = default;
};

inline constexpr std::size_t kBankConfigSize = 304;  // DEPOSIT.CFG: present, never interpreted

std::array<uint8_t, BankAccountRecord::kSize> Encode(const BankAccountRecord& account);
BankAccountRecord DecodeBankAccount(std::span<const uint8_t, BankAccountRecord::kSize> bytes);
BankLimitRecord DecodeBankLimit(std::span<const uint8_t, BankLimitRecord::kSize> bytes);
std::array<uint8_t, BankbookEntry::kSize> Encode(const BankbookEntry& entry);
BankbookEntry DecodeBankbookEntry(std::span<const uint8_t, BankbookEntry::kSize> bytes);
