/*
 * Lets the caller pay his winnings out to his bank account, one unit after the other.
 * TransferWinnings first turns away a caller with nothing won or a set-up without its bank files,
 * then shows both accounts, works out how much of each unit may go across and asks for each that
 * is above zero. AskAndMove checks the answer and leaves the move to MoveWinnings, which works on
 * the accounts held in door. One save at the end covers both units, and the accounts file stays
 * open from the listing of the balances until then.
 */
#include "screens/transfer_winnings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "caller/status_line.h"
#include "data/bank_files.h"
#include "data/record_file.h"
#include "data/winnings_transfer.h"
#include "door.h"
#include "screens/caller_lock_talk.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

// Five characters keep the largest answer at 99999, well within int32_t.
constexpr int16_t kAnswerLength = 5;

struct Limits {
  int32_t maxTime = 0;
  int32_t maxKb = 0;
};

// One of the two things that can be moved: minutes or KBytes.
struct Unit {
  const char* prompt;
  const char* refusal;
  const char* success;
  WinningsUnit unit;
};

const Unit kMinutes{"\x1b[0m\x1b[36mEnter the number of minutes that you want to transfer: \x1b[31;1m",
                    "\x1b[33;1mYou may not transfer that much time.  No time has been transferred.",
                    "\x1b[31;1mTime has been transferred.", WinningsUnit::kMinutes};

const Unit kKbytes{"\x1b[0m\x1b[36mEnter the number of KBytes that you want to transfer: \x1b[31;1m",
                   "\x1b[33;1mYou may not transfer that many KBytes.  No KBytes have been transferred.",
                   "\x1b[31;1mKBytes have been transferred.", WinningsUnit::kKbytes};

// The first listing of the caller's level, else the first record. An empty DEPOSIT.SEC
// gives limits of 0, so the account counts as full.
Limits ChooseLimits(const std::vector<BankLimitRecord>& table, int32_t securityLevel) {
  if (table.empty()) return {};
  auto chosen = std::find_if(table.begin(), table.end(),
                             [&](const BankLimitRecord& limit) { return limit.securityLevel() == securityLevel; });
  // Only an exact level matches, not the nearest one below. With listings for 10, 20 and 50, a
  // caller of level 30 gets the limits of whichever record comes first in the table.
  if (chosen == table.end()) chosen = table.begin();
  return {chosen->maxTimeBalance(), chosen->maxKbBalance()};
}

std::string BalanceLine(const char* label, const char* dots, int32_t amount, const char* unit) {
  return std::string("\x1b[36;1m") + label + "\x1b[0m\x1b[36m" + dots + "\x1b[31;1m" + DecimalText(amount) +
         " \x1b[36m" + unit;
}

// Label and dots add up to 35 characters in each line (30 + 5, 31 + 4 or 32 + 3), which puts the
// amounts in one column. A longer label needs fewer dots.
void ShowBalances(Door& door, const Limits& limits) {
  SendLine(door, BalanceLine("Maximum DADADadur Time Balance", ".....", limits.maxTime, "minute(s)."));
  SendLine(door, BalanceLine("Maximum DADADadur KByte Balance", "....", limits.maxKb, "KByte(s)."));
  SendLine(door, "");
  SendLine(door, BalanceLine("Current DADADadur Time Balance", ".....", door.bank.timeBalance(), "minute(s)."));
  SendLine(door, BalanceLine("Current DADADadur KByte Balance", "....", door.bank.kbBalance(), "KByte(s)."));
  SendLine(door, "");
  SendLine(door, BalanceLine("Current DAZIZevude Time Balance", "....", door.lottery.timeBalance, "minute(s)."));
  SendLine(door, BalanceLine("Current DAZIZevude KByte Balance", "...", door.lottery.kbBalance, "KByte(s)."));
  SendLine(door, "");
}

std::string OfferLine(int32_t amount, const char* unit) {
  return "\x1b[0m\x1b[36mYou may transfer up to \x1b[31;1m" + DecimalText(amount) + "\x1b[0m\x1b[36m " + unit +
         " to your DADADadur account.";
}

// With 40 transferable, an answer of 41 is refused, 40 is tried, and 0 or less goes on without a
// message or a key wait. An answer within the bound can still be refused, because MoveWinnings is
// given the maximum and decides for itself.
void AskAndMove(Door& door, const Unit& unit, int32_t transferable, int32_t maximum) {
  SendText(door, unit.prompt);
  const int32_t amount = ParseNumber(ReadLine(door, kAnswerLength));
  if (amount > transferable) {
    SendLine(door, unit.refusal);
    PressEnter(door);
  } else if (amount > 0) {
    // Passed as a callback, so the success line is sent from within MoveWinnings; only a false
    // result is reported here.
    const auto tellMoved = [&] { SendLine(door, unit.success); };
    if (!MoveWinnings(door.platform, CallerLockTalk(door), door.session.callerName, HeldBank(door), HeldLottery(door),
                      unit.unit, amount, maximum, tellMoved))
      SendLine(door, unit.refusal);
    PressEnter(door);
  }
}

}  // namespace

void TransferWinnings(Door& door) {
  // Both balances must be zero to stop here; winnings in one unit alone are enough to go on.
  if (door.lottery.timeBalance == 0 && door.lottery.kbBalance == 0) {
    SendLine(door, "\x1b[31;1mYou do not have any time or KBytes to transfer!  First you have to WIN!");
    PressEnter(door);
    return;
  }
  ClearScreen(door);
  DrawStatusLine(door);
  // Has to come before the bank files are opened below.
  if (const auto missing = MissingBankFile()) {
    // The caller is asked to tell the sysop; the sysop (and the door log) hear of it too.
    door.platform.noteForSysop("ERROR.  Missing data file: " + *missing + ".");
    SendLine(door, "\x1b[31;1mERROR.  Missing data file: " + *missing + ".  Please inform sysop.");
    PressEnter(door);
    return;
  }

  // From here on the accounts file is open, so each way out has to close it. The reference points
  // into bankFiles, which must stay alive as long as it is used.
  BankForTransfer bankFiles = OpenBankForTransfer(door.bankIndex);
  RecordFile& accounts = bankFiles.accounts;
  const Limits limits = ChooseLimits(bankFiles.limits, door.session.securityLevel);
  ShowBalances(door, limits);
  // Both figures are taken from the balances in memory before the first question is asked.
  const int32_t minutes = Transferable(limits.maxTime, door.bank.timeBalance(), door.lottery.timeBalance);
  const int32_t kbytes = Transferable(limits.maxKb, door.bank.kbBalance(), door.lottery.kbBalance);
  if (minutes == 0 && kbytes == 0) {
    SendLine(door, "\x1b[33;1mSorry, your DADADadur account is currently full.  You may not transfer any");
    SendLine(door, "time or Kbytes to your DADADadur account at this time.");
    PressEnter(door);
    accounts.close();
    return;
  }
  SendLine(door, OfferLine(minutes, "minute(s)"));
  SendLine(door, OfferLine(kbytes, "KByte(s)"));
  SendLine(door, "");
  // With 0 minutes and 300 KBytes transferable, both offers are shown but only the KByte question
  // is asked. The table, figure and maximum in a call must belong to the same unit; the plain
  // integers would not reveal a mix-up.
  if (minutes > 0) AskAndMove(door, kMinutes, minutes, limits.maxTime);
  if (kbytes > 0) AskAndMove(door, kKbytes, kbytes, limits.maxKb);

  // Reached whatever was answered, even 0 to both questions. It is handed the open accounts file,
  // so the close must come after it.
  SaveBothAccounts(door.platform, CallerLockTalk(door), HeldBank(door), HeldLottery(door), accounts);
  accounts.close();
}
