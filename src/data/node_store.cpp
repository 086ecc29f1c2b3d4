#include "data/node_store.h"

#include <array>

#include "data/bank_files.h"
#include "data/lottery_files.h"
#include "data/record_file.h"
#include "util/text.h"

namespace {

template <typename Record, typename Decode>
Record LoadRecord(const char* fileName, int32_t recordIndex, Decode decode) {
  RecordFile file = RecordFile::Open(fileName, Record::kSize);
  std::array<uint8_t, Record::kSize> bytes;
  file.seek(recordIndex);
  file.read(bytes);
  file.close();
  return decode(std::span<const uint8_t, Record::kSize>(bytes));
}


}  // namespace

GameConfig LoadConfig() { return LoadRecord<GameConfig>(kConfigFile, 0, decodeGameConfig); }

RaffleCounters LoadCounters() { return LoadRecord<RaffleCounters>(kCountersFile, 0, decodeRaffleCounters); }

void SaveCounters(const RaffleCounters& counters) {
  RecordFile file = RecordFile::Open(kCountersFile, RaffleCounters::kSize);
  file.writeAt(0, encode(counters));
  file.close();
}

RaffleCounters LoadOrCreateCounters(bool justCreated) {
  if (justCreated) {
    RecordFile file = RecordFile::Open(kCountersFile, RaffleCounters::kSize);
    if (file.byteLength() == 0) {
      const RaffleCounters fresh{0, 0, 1000, 1000};
      file.writeAt(0, encode(fresh));
      file.close();
      return fresh;
    }
    file.close();
  }
  return LoadCounters();
}

void CreateTicketsFileIfMissing() {
  if (FileExists(kTicketsFile)) return;
  RecordFile::Create(kTicketsFile, TicketRecord::kSize).close();
}

BankAccountRecord LoadBankAccount(int32_t recordIndex) {
  return LoadRecord<BankAccountRecord>(kBankAccountsFile, recordIndex, decodeBankAccount);
}

LotteryAccount LoadLotteryAccount(int32_t recordIndex) {
  return LoadRecord<LotteryAccount>(kAccountsFile, recordIndex, decodeLotteryAccount);
}

void RefreshBankAccount(BankAccountRecord& held, const std::optional<BankAccountRecord>& seen, int32_t recordIndex) {
  if (!seen) return;
  const BankAccountRecord onDisk = LoadBankAccount(recordIndex);
  if (!(onDisk == *seen)) held = onDisk;
}

void RefreshLotteryAccount(LotteryAccount& held, const std::optional<LotteryAccount>& seen, int32_t recordIndex) {
  if (!seen) return;
  const LotteryAccount onDisk = LoadLotteryAccount(recordIndex);
  if (!(onDisk == *seen)) held = onDisk;
}
