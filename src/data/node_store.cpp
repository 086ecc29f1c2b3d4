#include "data/node_store.h"

#include <array>

#include "data/bank_files.h"
#include "data/lottery_files.h"
#include "data/record_file.h"
#include "machine/program_end.h"
#include "util/text.h"

namespace {

template <typename Record, typename Decode>
Record LoadRecord(const char* fileName, int32_t recordIndex, Decode decode) {
  RecordFile& file = RecordFile::Kept(fileName, Record::kSize);
  std::array<uint8_t, Record::kSize> bytes;
  file.seek(recordIndex);
  file.read(bytes);
  return decode(std::span<const uint8_t, Record::kSize>(bytes));
}


}  // namespace

RaffleCounters LoadCounters() { return LoadRecord<RaffleCounters>(kCountersFile, 0, DecodeRaffleCounters); }

void SaveCounters(const RaffleCounters& counters) {
  RecordFile::Kept(kCountersFile, RaffleCounters::kSize).writeAt(0, Encode(counters));
}

RaffleCounters LoadOrCreateCounters(bool justCreated) {
  if (justCreated) {
    RecordFile file = RecordFile::Open(kCountersFile, RaffleCounters::kSize);
    if (file.byteLength() == 0) {
      const RaffleCounters fresh{0, 0, 1000, 1000};
      try {
        file.append(Encode(fresh));
        file.close();
      } catch (const RunTimeError&) {
        // An empty or partial GAMEDATA.DAT would fail every later start: none at all, and
        // the next run makes it again.
        try {
          EraseFile(kCountersFile);
        } catch (const RunTimeError&) {
        }
        throw;
      }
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
  return LoadRecord<BankAccountRecord>(kBankAccountsFile, recordIndex, DecodeBankAccount);
}

LotteryAccount LoadLotteryAccount(int32_t recordIndex) {
  return LoadRecord<LotteryAccount>(kAccountsFile, recordIndex, DecodeLotteryAccount);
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
