#include "session/account_binding.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "caller/sysop_ending.h"
#include "data/bank_files.h"
#include "data/door_log.h"
#include "data/game_lock.h"
#include "data/door_files.h"
#include "data/record_file.h"
#include "door.h"
#include "screens/caller_lock_talk.h"
#include "machine/program_end.h"
#include "session/door_session.h"
#include "util/text.h"

namespace {

constexpr const char* kBankFileMissing = "ERROR.  DADADadur file DEPOSIT.DAT not found.";

// The caller learns only that the lottery is not available; the set-up fault is the sysop's.
void RequireBankFile(Door& door) {
  if (FileExists(kBankAccountsFile)) return;
  TellCallerUnavailable(door);
  EndRunForSysop(door.platform, kBankFileMissing, exit_code::kNormal, "DEPOSIT.DAT missing");
}

LotteryAccount NewLotteryAccount(const Door& door) {
  LotteryAccount account;
  account.name = door.session.callerName;
  return account;
}

// Made before the bank account is looked up, so a caller then turned away for want of one
// still leaves his first record behind.
void CreateLotteryFileIfMissing(const Door& door) {
  if (FileExists(kAccountsFile)) return;
  CreateFileHolding(kAccountsFile, Encode(NewLotteryAccount(door)));
}

std::string StoredName(const BankAccountRecord& account) { return account.name(); }
std::string StoredName(const LotteryAccount& account) { return account.name.str(); }

// Reads one record after another into `current` until one belongs to the caller (its
// stored name trimmed equals his name, case and all) and returns its index; the first
// match wins. The end is the file's length in bytes, so a trailing partial record reached
// before a match fails its read and ends the run.
template <typename Record, typename Decode>
std::optional<int32_t> FindCallerRecord(const Door& door, const char* fileName, Decode decode, Record& current) {
  constexpr int64_t kSize = static_cast<int64_t>(Record::kSize);
  RecordFile file = RecordFile::Open(fileName, Record::kSize);
  const int64_t length = file.byteLength();
  std::array<uint8_t, Record::kSize> bytes;
  std::optional<int32_t> found;
  for (int32_t index = 0; !found && index * kSize < length; ++index) {
    file.read(bytes);
    current = decode(std::span<const uint8_t, Record::kSize>(bytes));
    if (Trim(StoredName(current)) == door.session.callerName) found = index;
  }
  file.close();
  return found;
}

[[noreturn]] void TurnAway(Door& door) {
  LogEvent("no DADADadur account: " + door.session.callerName);
  SendLine(door, "\x1b[33;1mWarning: \x1b[31mYou do not have an DADADadur account!");
  SendLine(door, "\x1b[0m\x1b[36m         You may only use DAZIZevude Lottery Games if you have an");
  SendLine(door, "         DADADadur bank account.");
  SendLine(door, "");
  SendLine(door, "         Use the DADADadur TimeBank door to create your DADADadur account.");
  SendLine(door, "\x1b[0m");
  PressEnter(door);
  ReturnToBbs(door, "no DADADadur account");
}

void AppendLotteryAccount(Door& door) {
  RecordFile file = RecordFile::Open(kAccountsFile, LotteryAccount::kSize);
  door.lottery = NewLotteryAccount(door);
  door.lotteryIndex = static_cast<int32_t>(file.append(Encode(door.lottery)));
  file.close();
}

}  // namespace

// Two critical sections, with the turn-away's key wait between them: the second searches
// and appends in one, so two nodes binding one new caller at once make one record.
void BindAccount(Door& door) {
  RequireBankFile(door);
  const LockTalk talk = CallerLockTalk(door);
  std::optional<int32_t> bankIndex;
  {
    GameLock lock(door.platform, talk);
    CreateLotteryFileIfMissing(door);
    bankIndex = FindCallerRecord(door, kBankAccountsFile, DecodeBankAccount, door.bank);
  }
  if (!bankIndex) TurnAway(door);
  door.bankIndex = *bankIndex;
  door.bankSeen = door.bank;

  GameLock lock(door.platform, talk);
  const std::optional<int32_t> lotteryIndex =
      FindCallerRecord(door, kAccountsFile, DecodeLotteryAccount, door.lottery);
  if (lotteryIndex) {
    door.lotteryIndex = *lotteryIndex;
  } else {
    AppendLotteryAccount(door);
  }
  door.lotterySeen = door.lottery;
}
