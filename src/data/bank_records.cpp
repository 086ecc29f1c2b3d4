/*
 * Gives typed access to the bank door's fixed-size records. Accounts and limits stay raw byte
 * arrays: decoding copies the bytes, and the getters and setters work on them at fixed offsets, so
 * setting a balance changes four bytes and encoding hands back the rest untouched. A bankbook
 * entry is instead split into three counted strings and rebuilt from them.
 */
#include "data/bank_records.h"

#include <algorithm>

#include "data/byte_order.h"

namespace {

// The name's length byte and 39 characters fill bytes 0 to 39, so the time balance starts at 40
// and, four bytes on, the other balance at 44.
constexpr std::size_t kAccountTimeBalance = 40;
constexpr std::size_t kAccountKbBalance = 44;

constexpr std::size_t kLimitSecurityLevel = 0;
constexpr std::size_t kLimitMaxTimeBalance = 20;
constexpr std::size_t kLimitMaxKbBalance = 24;

// Each field starts where the one before ends: name 1 + 35 bytes (0 to 35), date 1 + 8 (36 to 44),
// text 1 + 75 (45 to 120), which fills the 121-byte record exactly.
constexpr std::size_t kEntryDate = 36;
constexpr std::size_t kEntryText = 45;

}  // namespace

std::string BankAccountRecord::name() const {
  // A stored length of 200 becomes 39, so the copy ends at byte 39 and never takes in balance
  // bytes.
  const std::size_t length = std::min<std::size_t>(raw[0], kNameCapacity);
  return std::string(raw.begin() + 1, raw.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

int32_t BankAccountRecord::timeBalance() const { return ReadInt32(raw, kAccountTimeBalance); }
int32_t BankAccountRecord::kbBalance() const { return ReadInt32(raw, kAccountKbBalance); }
void BankAccountRecord::setTimeBalance(int32_t minutes) { WriteInt32(raw, kAccountTimeBalance, minutes); }
void BankAccountRecord::setKbBalance(int32_t kbytes) { WriteInt32(raw, kAccountKbBalance, kbytes); }

int32_t BankLimitRecord::securityLevel() const { return ReadInt32(raw, kLimitSecurityLevel); }
int32_t BankLimitRecord::maxTimeBalance() const { return ReadInt32(raw, kLimitMaxTimeBalance); }
int32_t BankLimitRecord::maxKbBalance() const { return ReadInt32(raw, kLimitMaxKbBalance); }

std::array<uint8_t, BankAccountRecord::kSize> Encode(const BankAccountRecord& account) { return account.raw; }

BankAccountRecord DecodeBankAccount(std::span<const uint8_t, BankAccountRecord::kSize> bytes) {
  BankAccountRecord account;
  std::copy(bytes.begin(), bytes.end(), account.raw.begin());
  return account;
}

BankLimitRecord DecodeBankLimit(std::span<const uint8_t, BankLimitRecord::kSize> bytes) {
  BankLimitRecord limit;
  std::copy(bytes.begin(), bytes.end(), limit.raw.begin());
  return limit;
}

// Bytes behind each text come out as zeros, so an entry decoded and encoded again loses whatever
// was stored there.
std::array<uint8_t, BankbookEntry::kSize> Encode(const BankbookEntry& entry) {
  std::array<uint8_t, BankbookEntry::kSize> out{};
  WriteCountedString(out, 0, entry.name);
  WriteCountedString(out, kEntryDate, entry.date);
  WriteCountedString(out, kEntryText, entry.text);
  return out;
}

BankbookEntry DecodeBankbookEntry(std::span<const uint8_t, BankbookEntry::kSize> bytes) {
  BankbookEntry entry;
  entry.name = ReadCountedString<35>(bytes, 0);
  entry.date = ReadCountedString<8>(bytes, kEntryDate);
  entry.text = ReadCountedString<75>(bytes, kEntryText);
  return entry;
}
