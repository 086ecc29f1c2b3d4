#include "screens/ticket_review.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "caller/door_output.h"
#include "caller/key_choice.h"
#include "caller/key_wait.h"
#include "caller/status_line.h"
#include "data/door_files.h"
#include "data/game_kind.h"
#include "data/game_lock.h"
#include "data/prize_credit.h"
#include "data/record_file.h"
#include "data/stored_ticket.h"
#include "data/ticket_blocks.h"
#include "data/ticket_store.h"
#include "door.h"
#include "screens/caller_lock_talk.h"
#include "host/read_buffer.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

constexpr uint8_t kLinesPerPage = 20;

// Every line start is 39 visible characters wide, and value plus suffix five more, so the
// results stand in one column. A kind outside 1..7 (a damaged file) has no line start.
std::string LineStart(const TicketRecord& ticket) {
  constexpr std::size_t kStartWidth = 39;
  constexpr std::size_t kValueWidth = 5;
  if (!IsGameKind(ticket.kind)) return "";
  const auto kind = static_cast<GameKind>(ticket.kind);
  const std::string_view name = GameName(kind);
  const std::string_view label = IsRaffle(kind) ? "Ticket Number: " : "Numbers: ";
  const std::string start = "\x1b[33;1m" + std::string(name) + "\x1b[36m" +
                            std::string(kStartWidth - name.size() - label.size(), ' ') + std::string(label) +
                            "\x1b[31m";
  if (IsRaffle(kind)) return start + DecimalText(ticket.raffleNumber) + " ";
  return start + Trim(ticket.numbers.str()) + std::string(kValueWidth - DigitCount(kind), ' ');
}

// Digit games pay what the configuration says now; a raffle pays the pot the draw stored.
Prize PrizeOf(const Door& door, const TicketRecord& ticket) {
  if (!IsGameKind(ticket.kind)) return {};
  if (IsRaffle(static_cast<GameKind>(ticket.kind))) return {ticket.timeAmount, ticket.kbAmount};
  const PriceEntry& price = door.config.price(static_cast<GameKind>(ticket.kind));
  return {price.timePrize, price.kbPrize};
}

void ShowWinner(Door& door, const Prize& prize) {
  SendLine(door, "\x1b[31;1m  WINNER!");
  SendLine(door, "\x1b[36;1m   Time Won: \x1b[31m" + DecimalText(prize.minutes) + " \x1b[36mminute(s)  KBytes Won: \x1b[31m" +
                     DecimalText(prize.kbytes) + "\x1b[36m KByte(s).\x1b[0m");
}

// Shows the result of the caller's ticket held in door.ticket; returns the lines it took.
uint8_t ShowResult(Door& door, RecordFile& tickets, int64_t index) {
  const Prize prize = PrizeOf(door, door.ticket);
  SendText(door, LineStart(door.ticket));
  switch (static_cast<TicketState>(door.ticket.state)) {
    case TicketState::NotProcessed:
      SendLine(door, "\x1b[31;1m  Not Yet Processed\x1b[0m");
      return 1;
    case TicketState::Losing:
      SendLine(door, "\x1b[31;1m  Losing Ticket.\x1b[0m");
      MarkLosingSeen(tickets, index, door.ticket);
      return 1;
    case TicketState::LosingSeen:
      SendLine(door, "\x1b[31;1m  Losing Ticket.\x1b[0m");
      return 1;
    case TicketState::Winning:
      CreditPrize(door.platform, door.session.callerName, HeldLottery(door), door.ticket, index, prize);
      ShowWinner(door, prize);
      return 2;
    case TicketState::WinningCredited:
      ShowWinner(door, prize);
      return 2;
  }
  return 0;  // a state outside 1..5 leaves the line open and counts nothing
}

// True to go on. Enter counts as Y.
bool AskForMore(Door& door) {
  SendText(door, "\x1b[35;1mMore? [Y,n]: \x1b[0m");
  const bool more = WaitChoice(door, "Y\rN", KeyFold::kUpper) != 'N';
  EchoKey(door);
  return more;
}

// Where the review goes on after a "More?" wait, when it reads the file again: at the next
// record, or, when a draw run's purge has replaced the file meanwhile, after the caller's
// tickets it has already shown that the purge kept. Those are the ones that were waiting
// for their draw when shown (every other ticket shown was seen or credited, and so purged),
// and the purge keeps their order ahead of every later purchase.
struct ReviewPlace {
  int64_t next = 0;
  uint64_t file = 0;
  bool started = false;
  int64_t waitingShown = 0;
  int64_t toSkip = 0;
};

// One page under the game lock: the file is opened afresh and read in blocks from where
// the last page stopped. True when the page is full and the pager must ask.
bool ShowPage(Door& door, ReviewPlace& place) {
  GameLock lock(door.platform, CallerLockTalk(door));
  RecordFile tickets = RecordFile::Open(kTicketsFile, TicketRecord::kSize);
  const uint64_t file = tickets.identity();
  if (place.started && file != place.file) {
    place.next = 0;
    place.toSkip = place.waitingShown;
  }
  place.started = true;
  place.file = file;

  ReadBuffer buffer(kTicketsPerBlock * TicketRecord::kSize);
  const std::span<uint8_t> block = buffer.bytes();
  uint8_t lines = 0;
  bool full = false;
  const auto showOwn = [&](int64_t first, std::size_t records) {
    for (std::size_t i = 0; i < records; ++i) {
      const auto bytes = std::span<const uint8_t>(block).subspan(i * TicketRecord::kSize).first<TicketRecord::kSize>();
      if (!TicketOwnedBy(bytes, door.session.callerName)) continue;
      if (place.toSkip > 0) {
        --place.toSkip;
        continue;
      }
      const int64_t index = first + static_cast<int64_t>(i);
      door.ticket = DecodeTicket(bytes);
      if (door.ticket.state == static_cast<uint8_t>(TicketState::NotProcessed)) ++place.waitingShown;
      lines = static_cast<uint8_t>(lines + ShowResult(door, tickets, index));
      if (lines > kLinesPerPage) {
        place.next = index + 1;
        full = true;
        return false;
      }
    }
    return true;
  };
  const int64_t count = ForEachTicketBlock(tickets, block, showOwn, place.next, ShortTickets::kEnd);
  if (!full) place.next = count;
  tickets.close();
  return full;
}

}  // namespace

// Each page is a critical section of its own; the lock is let go before every key wait.
void ReviewTickets(Door& door) {
  ClearScreen(door);
  DrawStatusLine(door);
  ReviewPlace place;
  while (ShowPage(door, place)) {
    if (!AskForMore(door)) return;
    door.platform.console.clearScreen();  // the caller's screen scrolls on
    DrawStatusLine(door);
  }
  PressEnter(door);
}
