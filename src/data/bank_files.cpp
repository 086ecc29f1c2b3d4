/*
 * Checks for and opens the bank's files for a transfer, and writes the bankbook, a log of
 * fixed-size records. A transfer receives the account file still open, after a seek to the
 * requested record, together with the limit table already read into memory. Bankbook records are
 * first built as one block of bytes and then appended in a single call.
 */
#include "data/bank_files.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "util/number_text.h"
#include "util/stamps.h"
#include "util/text.h"

namespace {

constexpr int16_t kRuleLength = 70;
constexpr std::size_t kLimitTableSize = 100;

// Copying the head gives the follow-up records the same name and date as the transaction they
// belong to.
BankbookEntry Entry(const BankbookEntry& head, std::string_view text) {
  BankbookEntry entry = head;
  entry.text = text;
  return entry;
}

void Add(std::vector<uint8_t>& entries, const BankbookEntry& entry) {
  const auto bytes = Encode(entry);
  entries.insert(entries.end(), bytes.begin(), bytes.end());
}

std::vector<BankLimitRecord> ReadLimitTable(RecordFile& limits) {
  // At most 100 records are taken: a file of 7 gives 7, one of 250 gives 100, and an empty one
  // gives an empty table.
  const auto count = static_cast<std::size_t>(std::min<int64_t>(limits.recordCount(), kLimitTableSize));
  std::vector<BankLimitRecord> table;
  for (std::size_t n = 0; n < count; ++n) {
    std::array<uint8_t, BankLimitRecord::kSize> bytes{};
    limits.read(bytes);
    table.push_back(DecodeBankLimit(bytes));
  }
  return table;
}

}  // namespace

std::optional<std::string> MissingBankFile() {
  for (const char* name : {kBankLimitsFile, kBankConfigFile, kBankAccountsFile}) {
    // The first missing name ends the search, so with several files absent the limits file is
    // reported before the config file, and that before the accounts.
    if (!FileExists(name)) return name;
  }
  return std::nullopt;
}

BankForTransfer OpenBankForTransfer(int32_t bankIndex) {
  RecordFile bankConfig = RecordFile::OpenForReading(kBankConfigFile, kBankConfigSize);
  RecordFile bankLimits = RecordFile::OpenForReading(kBankLimitsFile, BankLimitRecord::kSize);
  RecordFile accounts = RecordFile::Open(kBankAccountsFile, BankAccountRecord::kSize);
  bankConfig.seek(0);
  bankLimits.seek(0);
  accounts.seek(bankIndex);
  std::array<uint8_t, kBankConfigSize> unusedConfig{};
  bankConfig.read(unusedConfig);
  std::vector<BankLimitRecord> limits = ReadLimitTable(bankLimits);
  bankConfig.close();
  bankLimits.close();
  // The open account file passes to the caller by move; the other two were needed only here and
  // are closed above.
  return {std::move(accounts), std::move(limits)};
}

void CreateBankbookIfMissing() {
  if (!FileExists(kBankbookFile)) RecordFile::Create(kBankbookFile, BankbookEntry::kSize).close();
}

// The result holds one encoded record, or three when the names match: the transaction, the balance
// and the rule, in that order.
std::vector<uint8_t> BankbookEntries(Clock& clock, const BankAccountRecord& currentAccount, std::string_view name,
                                     std::string_view message) {
  BankbookEntry transaction;
  transaction.name = name;
  transaction.date = DateStamp(clock);
  // The clock is read date first, then time: within one expression the order would be
  // the compiler's, and a read across midnight could pair the new date with the old time.
  const std::string date = DateStamp(clock);
  const std::string time = HourMinuteStamp(clock);
  transaction.text = "[" + date + " - " + time + "] " + Clip(message);

  std::vector<uint8_t> entries;
  Add(entries, transaction);
  // The balance and the rule belong only in the bankbook of the account in memory.
  if (currentAccount.name() == transaction.name.str()) {
    Add(entries, Entry(transaction, " [Account Balance] " + DecimalText(currentAccount.timeBalance()) + " minute(s) " +
                                        DecimalText(currentAccount.kbBalance()) + " Kbyte(s)"));
    Add(entries, Entry(transaction, RepeatChar(kRuleLength, '\xc4')));
  }
  return entries;
}

void AddBankbookEntry(Clock& clock, const BankAccountRecord& currentAccount, std::string_view name,
                      std::string_view message) {
  // This has to come before the open below, so that the very first entry finds a file to be
  // appended to.
  CreateBankbookIfMissing();
  const std::vector<uint8_t> entries = BankbookEntries(clock, currentAccount, name, message);
  // One append: a transaction never stands in the bankbook without its balance and rule.
  RecordFile bankbook = RecordFile::Open(kBankbookFile, BankbookEntry::kSize);
  bankbook.append(entries);
  bankbook.close();
}
