#include "screens/purchase_menu.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "caller/door_output.h"
#include "caller/key_choice.h"
#include "caller/key_wait.h"
#include "caller/menu_line.h"
#include "caller/status_line.h"
#include "data/bank_files.h"
#include "data/byte_order.h"
#include "data/door_log.h"
#include "data/game_kind.h"
#include "data/game_lock.h"
#include "data/intent_record.h"
#include "data/lottery_files.h"
#include "data/node_store.h"
#include "data/record_file.h"
#include "door.h"
#include "screens/caller_lock_talk.h"
#include "screens/prices_and_rules.h"
#include "machine/program_end.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

struct Period {
  char key;  // upper case, as the period prompt compares it
  const char* pricePrefix;
  GameKind kind;
};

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
  SendText(door, Bracketed(door.minutesLeftText()) + " Select a game:");
}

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

void SetUpTicket(Door& door, GameKind kind) {
  const PriceEntry& price = door.config.price(kind);
  door.ticket = TicketRecord{};
  door.ticket.kind = static_cast<uint8_t>(kind);
  door.ticket.timeAmount = price.timeCost;
  door.ticket.kbAmount = price.kbCost;
  door.ticket.owner = door.lottery.name;
  door.ticket.state = static_cast<uint8_t>(TicketState::NotProcessed);
  door.ticket.reserved = 0;
  door.ticket.raffleNumber = 0;  // a raffle ticket gets its number when it is appended
}

bool CanAfford(const Door& door) {
  return door.bank.timeBalance() >= door.ticket.timeAmount && door.bank.kbBalance() >= door.ticket.kbAmount;
}

void RefuseSale(Door& door) {
  SendLine(door, "\x1b[0m\x1b[36mSorry, you do not have enough time/KB in your bank account to purchase this");
  SendLine(door, "ticket.  Please deposit more time and KB into your account, and try again!");
  PressEnter(door);
}

// A record's bytes as a change holds them.
std::vector<uint8_t> Bytes(std::span<const uint8_t> encoded) { return {encoded.begin(), encoded.end()}; }

// The sale as one change (data/intent_record.h), in the order bank debit, counters, ticket,
// spent total; the ticket's append is its commit. Every record is read again under the
// locks and the change made to what is there, so the ticket gets the next number whichever
// node sold the last one, and the price is checked against the balance as it is now: false,
// with nothing written, when the bank no longer holds it (another node or the bank door
// took from it since). A ticket that cannot be stored is not sold: the price goes back and
// the raffle number with it, then the run ends with the error. A ticket already in its
// file stays sold, with its spent total, even when a later write fails.
bool RecordSale(Door& door) {
  const LockTalk talk = CallerLockTalk(door);
  GameLock lock(door.platform, talk);
  ChangeFailure failure;
  BankAccountRecord bank = door.bank;
  LotteryAccount lottery = door.lottery;
  RaffleCounters counters = door.counters;
  TicketRecord ticket = door.ticket;
  try {
    BankRecordLock bankRecord(door.platform, door.bankIndex, talk);
    RefreshBankAccount(door.bank, door.bankSeen, door.bankIndex);
    door.bankSeen = door.bank;
    if (!CanAfford(door)) return false;
    RefreshLotteryAccount(door.lottery, door.lotterySeen, door.lotteryIndex);
    door.lotterySeen = door.lottery;
    if (FileExists(kCountersFile)) door.counters = LoadCounters();
    CreateTicketsFileIfMissing();
    bank = door.bank;
    lottery = door.lottery;
    counters = door.counters;
    NumberTicket(ticket, counters);
    bank.setTimeBalance(Wrap32(int64_t{bank.timeBalance()} - ticket.timeAmount));
    bank.setKbBalance(Wrap32(int64_t{bank.kbBalance()} - ticket.kbAmount));
    lottery.timeSpent = Wrap32(int64_t{lottery.timeSpent} + ticket.timeAmount);
    lottery.kbSpent = Wrap32(int64_t{lottery.kbSpent} + ticket.kbAmount);

    RecordFile tickets = RecordFile::Open(kTicketsFile, TicketRecord::kSize);
    const int64_t ticketPlace = tickets.recordCount() * static_cast<int64_t>(TicketRecord::kSize);
    tickets.close();
    const int64_t bankPlace = int64_t{door.bankIndex} * static_cast<int64_t>(BankAccountRecord::kSize);
    const int64_t lotteryPlace = int64_t{door.lotteryIndex} * static_cast<int64_t>(LotteryAccount::kSize);
    IntentRecord sale{IntentKind::kSale, CountedString<35>(door.session.callerName), 2, {}};
    sale.writes.push_back({IntentFile::kBankAccounts, false, bankPlace,
                           BytesAt(IntentFile::kBankAccounts, bankPlace, BankAccountRecord::kSize), Bytes(Encode(bank))});
    sale.writes.push_back({IntentFile::kCounters, false, 0, BytesAt(IntentFile::kCounters, 0, RaffleCounters::kSize),
                           Bytes(Encode(counters))});
    sale.writes.push_back({IntentFile::kTickets, true, ticketPlace, {}, Bytes(Encode(ticket))});
    sale.writes.push_back({IntentFile::kLotteryAccounts, false, lotteryPlace,
                           BytesAt(IntentFile::kLotteryAccounts, lotteryPlace, LotteryAccount::kSize),
                           Bytes(Encode(lottery))});
    MakeChange(door.platform, sale, &failure);
  } catch (const RunTimeError& error) {
    if (failure.committed) {
      LogEvent("purchase: ticket of " + door.session.callerName + " stored, then: " + error.detail);
      throw;
    }
    LogEvent("purchase: ticket of " + door.session.callerName + " not stored: " + error.detail);
    LogEvent("purchase: price of " + DecimalText(door.ticket.timeAmount) + " minute(s) and " +
             DecimalText(door.ticket.kbAmount) + " KByte(s) returned to the bank account of " +
             door.session.callerName);
    throw;
  }
  door.bank = bank;
  door.bankSeen = bank;
  door.lottery = lottery;
  door.lotterySeen = lottery;
  door.counters = counters;
  door.ticket = ticket;
  SendLine(door, "\x1b[31;1mTicket Sold.\x1b[0m");
  return true;
}

void SellTicket(Door& door, const Game& game) {
  OfferPeriods(door, game);
  const Period& period = WaitPeriodChoice(door, game);
  EchoKey(door);
  SetUpTicket(door, period.kind);
  if (!CanAfford(door)) {
    RefuseSale(door);
    return;
  }
  if (const int digits = DigitCount(period.kind); digits > 0) {
    ChooseNumbers(door, static_cast<uint8_t>(digits));
  } else {
    door.ticket.numbers = "";
  }
  if (!RecordSale(door)) {
    RefuseSale(door);
    return;
  }
  PressEnter(door);
}

void ShowConfirmPrompt(Door& door) {
  SendText(door, "\x1b[36;1mYour number: \x1b[31m" + door.ticket.numbers.str() +
                     "\x1b[36m.  Correct? [y,n]: \x1b[0m");
}

bool WaitYesOrNo(Door& door) { return WaitChoice(door, "YN", KeyFold::kUpper) == 'Y'; }

}  // namespace

void PurchaseMenu(Door& door) {
  while (true) {
    ClearScreen(door);
    DrawStatusLine(door);
    ShowMenu(door);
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
  static constexpr std::array<const char*, 5> kOrdinals{"1st", "2nd", "3rd", "4th", "5th"};
  while (true) {
    std::string numbers;
    door.ticket.numbers = numbers;
    SendLine(door, "\x1b[31;1mYou must now choose your lottery numbers.");
    SendLine(door, "\x1b[0m\x1b[36mChoose \x1b[31;1m" + DecimalText(count) + "\x1b[0m\x1b[36m numbers.");
    SendLine(door, "Each number must be in the range of 0 through 9.");
    for (uint8_t i = 0; i < count; ++i) {
      SendText(door, std::string("Choose your ") + kOrdinals[i] + " number: ");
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
