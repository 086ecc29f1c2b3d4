/*
 * Sends the account page from top to bottom in three pairs of minutes and KBytes: balance, spent
 * and won. Each pair is formatted by AmountLine from the session's account, and the page then
 * waits in PressEnter.
 */
#include "screens/account_status.h"

#include <string>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "caller/status_line.h"
#include "door.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

// Each label and its dots fill 32 visible characters, so the values line up.
std::string AmountLine(const std::string& label, const std::string& dots, int32_t amount, const char* unit) {
  // The reset before the dots is needed because the label's bold would carry over to them. The
  // unit keeps the amount's bold, and the next label sets its own colours.
  return "\x1b[36;1m" + label + "\x1b[0m\x1b[36m" + dots + "\x1b[31;1m" + DecimalText(amount) + "\x1b[36m " + unit;
}

}  // namespace

void ShowAccountStatus(Door& door) {
  const LotteryAccount& account = door.lottery;
  ClearScreen(door);
  DrawStatusLine(door);
  SendLine(door, "\x1b[36;1mAccount status for: \x1b[31m" + account.name.str() + "\x1b[0m\x1b[36m");
  // A rule of 79 stops short of column 80, where a full row would wrap and the line end would add
  // an empty row.
  SendLine(door, RepeatChar(79, '\xc4'));
  SendLine(door, "");
  SendLine(door, AmountLine("Account time balance", "............", account.timeBalance, "minute(s)"));
  SendLine(door, AmountLine("Account KByte balance", "...........", account.kbBalance, "KByte(s)"));
  SendLine(door, "");
  SendLine(door, AmountLine("Total time spent on tickets", ".....", account.timeSpent, "minute(s)"));
  SendLine(door, AmountLine("Total KBytes spent on tickets", "...", account.kbSpent, "KByte(s)"));
  SendLine(door, "");
  SendLine(door, AmountLine("Total time won", "..................", account.timeWon, "minute(s)"));
  SendLine(door, AmountLine("Total KBytes won", "................", account.kbWon, "KByte(s)"));
  SendLine(door, "");
  PressEnter(door);
}
