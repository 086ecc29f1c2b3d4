/*
 * Moves an amount between two balances as one planned change, and writes both accounts once more
 * when the dialog ends. Both operations take the game lock first and the bank record lock second,
 * then reread the held records. MoveWinnings checks the amount with Transferable, edits local
 * copies, hands its writes to MakeChange together and only then passes the copies to Keep. A
 * Balances constant picks the fields for the unit.
 */
#include "data/winnings_transfer.h"

#include "data/bank_files.h"
#include "data/byte_order.h"
#include "data/counted_string.h"
#include "data/door_files.h"
#include "data/intent_record.h"
#include "data/lottery_account_store.h"
#include "data/planned_write.h"
#include "util/number_text.h"

namespace {

// Member pointers let one body of MoveWinnings serve both units: the lottery balance is a plain
// field, the bank's goes through a getter and a setter.
struct Balances {
  const char* bankbookUnit;
  int32_t LotteryAccount::*lotteryBalance;
  int32_t (BankAccountRecord::*bankBalance)() const;
  void (BankAccountRecord::*setBankBalance)(int32_t);
};

const Balances kMinutes{" minute(s).", &LotteryAccount::timeBalance, &BankAccountRecord::timeBalance,
                        &BankAccountRecord::setTimeBalance};
const Balances kKbytes{" KByte(s).", &LotteryAccount::kbBalance, &BankAccountRecord::kbBalance,
                       &BankAccountRecord::setKbBalance};

// Both records of the caller read again under the locks, in case another session of his
// changed them since the dialog showed them.
void RereadBoth(const HeldRecord<BankAccountRecord>& bank, const HeldRecord<LotteryAccount>& lottery) {
  Reread(lottery);
  Reread(bank);
}

}  // namespace

int32_t Transferable(int32_t maximum, int32_t bankBalance, int32_t lotteryBalance) {
  // With maximum 100, bank 90 and lottery 30 the room is 10, and 10 is returned; with bank 120 the
  // room is -20, and 0 is returned. A positive result never exceeds lotteryBalance, so the cast
  // back loses nothing.
  int64_t amount = int64_t{maximum} - bankBalance;
  if (amount > lotteryBalance) amount = lotteryBalance;
  if (amount < 0) amount = 0;
  return static_cast<int32_t>(amount);
}

// One move is one critical section and one change (data/intent_record.h): the lottery
// debit (its commit), the bank credit, the bankbook entry, so bank, lottery and bankbook
// agree wherever the run stops.
bool MoveWinnings(Platform& platform, const LockTalk& talk, std::string_view callerName,
                  const HeldRecord<BankAccountRecord>& heldBank, const HeldRecord<LotteryAccount>& heldLottery,
                  WinningsUnit unit, int32_t amount, int32_t maximum, const std::function<void()>& allowed) {
  const Balances& balances = unit == WinningsUnit::kMinutes ? kMinutes : kKbytes;
  GameLock lock(platform, talk);
  BankRecordLock bankRecord(platform, heldBank.index, talk);
  RereadBoth(heldBank, heldLottery);
  BankAccountRecord bank = heldBank.held;
  LotteryAccount lottery = heldLottery.held;
  // A reference into the local copy, so the debit below lands in the `lottery` that is encoded.
  int32_t& lotteryBalance = lottery.*balances.lotteryBalance;
  if (amount > Transferable(maximum, (bank.*balances.bankBalance)(), lotteryBalance)) return false;
  allowed();
  (bank.*balances.setBankBalance)(Wrap32(int64_t{(bank.*balances.bankBalance)()} + amount));
  lotteryBalance = Wrap32(int64_t{lotteryBalance} - amount);

  CreateBankbookIfMissing();
  RecordFile bankbook = RecordFile::Open(kBankbookFile, BankbookEntry::kSize);
  const int64_t bankbookPlace = bankbook.recordCount() * static_cast<int64_t>(BankbookEntry::kSize);
  bankbook.close();
  // The 0 is the commit's index into the writes, so the lottery rewrite must be pushed first.
  IntentRecord transfer{IntentKind::kTransfer, CountedString<35>(callerName), 0, {}};
  transfer.writes.push_back(RecordRewrite(IntentFile::kLotteryAccounts, heldLottery.index, Encode(lottery)));
  transfer.writes.push_back(RecordRewrite(IntentFile::kBankAccounts, heldBank.index, Encode(bank)));
  // `bank` already carries the credit here, so the entry is built from the account after the move.
  transfer.writes.push_back(RecordAppend(
      IntentFile::kBankbook, bankbookPlace,
      BankbookEntries(platform.clock, bank, callerName,
                      "DAZIZevude Lottery Games - Transfer In " + DecimalText(amount) + balances.bankbookUnit)));
  MakeChange(platform, transfer, nullptr);
  Keep(heldBank, bank);
  Keep(heldLottery, lottery);
  return true;
}

void SaveBothAccounts(Platform& platform, const LockTalk& talk, const HeldRecord<BankAccountRecord>& bank,
                      const HeldRecord<LotteryAccount>& lottery, RecordFile& bankAccounts) {
  GameLock lock(platform, talk);
  BankRecordLock bankRecord(platform, bank.index, talk);
  RereadBoth(bank, lottery);
  bankAccounts.writeAt(bank.index, Encode(bank.held));
  kLotteryAccounts.save(lottery.held, lottery.index);
}
