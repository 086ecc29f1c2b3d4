/*
 * Runs the purchase menu and leads the caller through buying one ticket at a time. SellTicket
 * takes one of the three Game tables, lets the caller choose a period, builds the ticket in
 * door.ticket, has the digits chosen where the game uses them and hands the result to RecordSale.
 * The steps share door.ticket, so SetUpTicket must run before the steps that judge, fill or sell
 * it. The balances in door.bank serve both the menu and the first check of whether the caller can
 * pay.
 */
#include "screens/purchase_menu.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "caller/door_output.h"
#include "caller/key_choice.h"
#include "caller/key_wait.h"
#include "caller/menu_line.h"
#include "caller/status_line.h"
#include "data/game_kind.h"
#include "data/ticket_sale.h"
#include "door.h"
#include "screens/caller_lock_talk.h"
#include "screens/prices_and_rules.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

struct Period {
  char key;  // upper case, as the period prompt compares it
  const char* pricePrefix;
  GameKind kind;
};

// What sets one game apart from another on the way to a sale. The prices are listed and the keys
// offered from periods, but periodPrompt is written by hand and must name the same letters.
struct Game {
  const char* header;
  std::vector<Period> periods;
  const char* periodPrompt;
};

const Game kPick3{"\x1b[33;1mPick 3 Ticket\x1b[0m",
                  {{'D', "\x1b[36;1mTicket price (Daily): ", GameKind::DailyPick3},
                   {'W', "\x1b[36;1mTicket price (Weekly): ", GameKind::WeeklyPick3},
                   {'M', "\x1b[36;1mTicket price (Monthly): ", GameKind::MonthlyPick3}},
                  "\x1b[35;1mDo you want a (D)aily, (W)eekly or (M)onthly Ticket? (d,w,m): \x1b[0m"};

const Game kSuperJackpot{"\x1b[33;1mSuper JackPOT Ticket\x1b[0m",
                         {{'W', "\x1b[36;1mTicket price (Weekly): ", GameKind::WeeklySuperJackpot},
                          {'M', "\x1b[36;1mTicket price (Monthly): ", GameKind::MonthlySuperJackpot}},
                         "\x1b[35;1mDo you want a (W)eekly or (M)onthly Ticket? (w,m): \x1b[0m"};

const Game kRaffle{"\x1b[33;1mRaffle Ticket\x1b[0m",
                   {{'W', "\x1b[36;1mTicket price (Weekly): ", GameKind::WeeklyRaffle},
                    {'M', "\x1b[36;1mTicket price (Monthly): ", GameKind::MonthlyRaffle}},
                   "\x1b[35;1mDo you want a (W)eekly or (M)onthly Ticket? (w,m): \x1b[0m"};

std::string MenuEntry(char key, std::string_view label) { return "    " + MenuLine(std::string(1, key), label); }

void ShowMenu(Door& door) {
  SendLine(door, "\x1b[31;1mPurchase Ticket\x1b[0m\x1b[36m");
  SendLine(door, RepeatChar(79, '\xc4'));
  SendLine(door, "\x1b[36;1mYour Bank Account:");
  SendLine(door, "\x1b[0m\x1b[36m     Time Balance: \x1b[31;1m" + DecimalText(door.bank.timeBalance()) +
                     "\x1b[0m\x1b[36m minute(s)");
  SendLine(door, "\x1b[0m\x1b[36m       KB Balance: \x1b[31;1m" + DecimalText(door.bank.kbBalance()) +
                     "\x1b[0m\x1b[36m KByte(s)");
  SendLine(door, "");
  SendLine(door, "\x1b[36;1mAvailable Games:");
  SendLine(door, "");
  SendLine(door, MenuEntry('a', "Pick 3"));
  SendLine(door, MenuEntry('b', "Super JackPOT"));
  SendLine(door, MenuEntry('c', "Raffle"));
  SendLine(door, MenuEntry('d', "Ticket Prices/Prizes"));
  SendLine(door, "");
  SendLine(door, MenuEntry('h', "Help"));
  SendLine(door, "");
  SendLine(door, MenuEntry('-', "Main Menu"));
  SendLine(door, "");
  // Sent without a line end, so that the key echoed afterwards stands behind the prompt.
  SendText(door, Bracketed(door.minutesLeftText()) + " Select a game:");
}

// Builds the offered keys from the table, for instance "WM" for kRaffle, so a period added there
// can be chosen without a change here. The search result is used without a check for end(), which
// rests on WaitChoice returning one of the offered keys. The reference points into the Game, which
// must outlive its use.
const Period& WaitPeriodChoice(Door& door, const Game& game) {
  std::string offered;
  for (const Period& period : game.periods) offered += period.key;
  const char key = WaitChoice(door, offered, KeyFold::kUpper);
  return *std::find_if(game.periods.begin(), game.periods.end(), [key](const Period& p) { return p.key == key; });
}

void OfferPeriods(Door& door, const Game& game) {
  SendLine(door, game.header);
  for (const Period& period : game.periods) {
    const PriceEntry& price = door.config.price(period.kind);
    SendLine(door, period.pricePrefix + DecimalText(price.timeCost) + " minute(s) and " + DecimalText(price.kbCost) +
                       " KByte(s).");
  }
  SendText(door, game.periodPrompt);
}

// Copies the price into the ticket, so the later steps work with the cost as it stood at this
// moment. The same two amount fields change their meaning for a raffle: here they hold the cost,
// while the ticket review reads them as the prize.
void SetUpTicket(Door& door, GameKind kind) {
  const PriceEntry& price = door.config.price(kind);
  // door.ticket is shared with the ticket review and with earlier sales, so it starts from a fresh
  // record and nothing of the last ticket stays behind.
  door.ticket = TicketRecord{};
  door.ticket.kind = static_cast<uint8_t>(kind);
  door.ticket.timeAmount = price.timeCost;
  door.ticket.kbAmount = price.kbCost;
  door.ticket.owner = door.lottery.name;
  door.ticket.state = static_cast<uint8_t>(TicketState::NotProcessed);
  door.ticket.reserved = 0;
  door.ticket.raffleNumber = 0;  // a raffle ticket gets its number when it is appended
}

void RefuseSale(Door& door) {
  SendLine(door, "\x1b[0m\x1b[36mSorry, you do not have enough time/KB in your bank account to purchase this");
  SendLine(door, "ticket.  Please deposit more time and KB into your account, and try again!");
  PressEnter(door);
}

// Asks whether the caller can pay before he chooses digits, so that he doesn't pick numbers for a
// ticket he cannot buy. That check sees only the balances in memory; RecordSale has the last word
// and may still say no, which gets the same refusal. "Ticket Sold." therefore appears only after
// RecordSale has returned true.
void SellTicket(Door& door, const Game& game) {
  OfferPeriods(door, game);
  const Period& period = WaitPeriodChoice(door, game);
  EchoKey(door);
  SetUpTicket(door, period.kind);
  if (!CanAfford(door.bank, door.ticket)) {
    RefuseSale(door);
    return;
  }
  // The digit count decides the path: a kind with none, such as a raffle, skips the choosing
  // altogether.
  if (const int digits = DigitCount(period.kind); digits > 0) {
    ChooseNumbers(door, static_cast<uint8_t>(digits));
  } else {
    door.ticket.numbers = "";
  }
  if (!RecordSale(door.platform, CallerLockTalk(door), door.session.callerName, HeldBank(door), HeldLottery(door),
                  door.counters, door.ticket)) {
    RefuseSale(door);
    return;
  }
  SendLine(door, "\x1b[31;1mTicket Sold.\x1b[0m");
  PressEnter(door);
}

void ShowConfirmPrompt(Door& door) {
  // Reads the digits back from the ticket, so the caller confirms what will be sold.
  SendText(door, "\x1b[36;1mYour number: \x1b[31m" + door.ticket.numbers.str() +
                     "\x1b[36m.  Correct? [y,n]: \x1b[0m");
}

bool WaitYesOrNo(Door& door) { return WaitChoice(door, "YN", KeyFold::kUpper) == 'Y'; }

}  // namespace

// Each turn redraws the whole menu, so the balances shown take in the sale just made. The second
// clear gives the chosen screen an empty page with its status line, which SellTicket counts on, as
// it draws neither itself.
void PurchaseMenu(Door& door) {
  while (true) {
    ClearScreen(door);
    DrawStatusLine(door);
    ShowMenu(door);
    // Folded to lower case here, while the period prompt folds to upper: the case labels below
    // have to be lower case to match.
    const char choice = WaitChoice(door, "abcdh-", KeyFold::kLower);
    EchoKey(door);
    ClearScreen(door);
    DrawStatusLine(door);
    switch (choice) {
      case '-':
        return;
      case 'a':
        SellTicket(door, kPick3);
        break;
      case 'b':
        SellTicket(door, kSuperJackpot);
        break;
      case 'c':
        SellTicket(door, kRaffle);
        break;
      case 'd':
        ShowPrices(door);
        break;
      case 'h':
        ShowGameRules(door);
        break;
    }
  }
}

void ChooseNumbers(Door& door, uint8_t count) {
  // One name for each digit asked for, so count must not be above 5.
  static constexpr std::array<const char*, 5> kOrdinals{"1st", "2nd", "3rd", "4th", "5th"};
  while (true) {
    std::string numbers;
    // Emptied on each round, so an answer of N starts again from the first digit.
    door.ticket.numbers = numbers;
    SendLine(door, "\x1b[31;1mYou must now choose your lottery numbers.");
    SendLine(door, "\x1b[0m\x1b[36mChoose \x1b[31;1m" + DecimalText(count) + "\x1b[0m\x1b[36m numbers.");
    SendLine(door, "Each number must be in the range of 0 through 9.");
    for (uint8_t i = 0; i < count; ++i) {
      SendText(door, std::string("Choose your ") + kOrdinals[i] + " number: ");
      // Digits are joined as text and not summed up: the keys 0, 4 and 7 give "047", with the
      // leading zero kept.
      numbers += WaitChoice(door, "0123456789", KeyFold::kNone);
      EchoKey(door);
      door.ticket.numbers = numbers;
    }
    ShowConfirmPrompt(door);
    const bool confirmed = WaitYesOrNo(door);
    EchoKey(door);
    if (confirmed) return;
  }
}
