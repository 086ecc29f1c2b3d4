#include "draw/process_draws.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/byte_order.h"
#include "data/game_lock.h"
#include "data/lottery_files.h"
#include "data/lottery_records.h"
#include "data/node_store.h"
#include "data/record_file.h"
#include "data/winners_log.h"
#include "door.h"
#include "draw/draw_bulletin.h"
#include "draw/draw_tally.h"
#include "draw/purge_tickets.h"
#include "draw/ticket_blocks.h"
#include "util/number_text.h"
#include "util/stamps.h"
#include "util/text.h"

namespace {

// Tonight's winning values; a raffle number of 0 means nothing was drawn.
struct WinningNumbers {
  int32_t weeklyRaffle = 0;
  int32_t monthlyRaffle = 0;
  std::array<std::string, 5> digits;  // kinds 1..5, index kind - 1
};

bool IsKnownKind(uint8_t kind) { return kind >= 1 && kind <= 7; }

bool IsRaffle(GameKind kind) { return kind == GameKind::WeeklyRaffle || kind == GameKind::MonthlyRaffle; }

std::string GameName(GameKind kind) {
  switch (kind) {
    case GameKind::DailyPick3: return "Daily Pick 3";
    case GameKind::WeeklyPick3: return "Weekly Pick 3";
    case GameKind::MonthlyPick3: return "Monthly Pick 3";
    case GameKind::WeeklySuperJackpot: return "Weekly Super JackPOT";
    case GameKind::MonthlySuperJackpot: return "Monthly Super JackPOT";
    case GameKind::WeeklyRaffle: return "Weekly Raffle";
    case GameKind::MonthlyRaffle: return "Monthly Raffle";
  }
  return "";
}

bool IsDrawnToday(GameKind kind, const GameConfig& config, const DateTime& today) {
  switch (kind) {
    case GameKind::DailyPick3: return true;
    case GameKind::WeeklyPick3: return today.weekday == config.weeklyPick3Day;
    case GameKind::MonthlyPick3: return today.day == config.monthlyPick3Date;
    case GameKind::WeeklySuperJackpot: return today.weekday == config.weeklyJackpotDay;
    case GameKind::MonthlySuperJackpot: return today.day == config.monthlyJackpotDate;
    case GameKind::WeeklyRaffle: return today.weekday == config.weeklyRaffleDay;
    case GameKind::MonthlyRaffle: return today.day == config.monthlyRaffleDate;
  }
  return false;
}

void WriteLine(LocalConsole& console, const std::string& text) {
  console.write(text);
  console.writeLineEnd();
}

// One of the numbers issued in the period (1000 .. nextNumber - 1), or 0 when none was.
// The draw counts in 16 bits, so it covers at most 64,536 tickets; a count that wraps to 0
// stands for the whole 16-bit range rather than an empty one.
int32_t DrawRaffleNumber(Random& random, int32_t nextNumber) {
  if (nextNumber <= 1000) return 0;
  const auto count = static_cast<uint16_t>(nextNumber - 1000);
  const uint32_t range = count == 0 ? 65536u : count;
  return static_cast<uint16_t>(random.random(range) + 1000u);
}

// The first digit drawn is the leftmost.
std::string DrawDigits(Random& random, int length) {
  std::string digits;
  for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random.random(10));
  return digits;
}

WinningNumbers DrawWinningNumbers(Random& random, const RaffleCounters& counters) {
  WinningNumbers drawn;
  drawn.weeklyRaffle = DrawRaffleNumber(random, counters.weeklyNextNumber);
  drawn.monthlyRaffle = DrawRaffleNumber(random, counters.monthlyNextNumber);
  constexpr std::array<int, 5> kLengths{3, 3, 3, 5, 5};
  for (std::size_t i = 0; i < kLengths.size(); ++i) drawn.digits[i] = DrawDigits(random, kLengths[i]);
  return drawn;
}

bool IsWinner(GameKind kind, const TicketRecord& ticket, const WinningNumbers& drawn) {
  if (kind == GameKind::WeeklyRaffle) return ticket.raffleNumber == drawn.weeklyRaffle;
  if (kind == GameKind::MonthlyRaffle) return ticket.raffleNumber == drawn.monthlyRaffle;
  return Trim(ticket.numbers.str()) == drawn.digits[static_cast<uint8_t>(kind) - 1];
}

std::string WinnerLine(Clock& clock, GameKind kind, const TicketRecord& ticket) {
  const std::string what = IsRaffle(kind) ? "TicketNumber: " + DecimalText(ticket.raffleNumber)
                                          : "Numbers: " + ticket.numbers.str();
  return LongDate(clock) + ": WINNER : " + ticket.owner.str() + ": " + GameName(kind) + " : " + what;
}

// The pot of a raffle period: the price of every ticket sold in it plus the extra prize.
void PayRafflePot(TicketRecord& ticket, GameKind kind, const RaffleCounters& counters, const GameConfig& config) {
  const int32_t nextNumber = kind == GameKind::WeeklyRaffle ? counters.weeklyNextNumber : counters.monthlyNextNumber;
  const int64_t sold = Wrap32(int64_t{nextNumber} - 1000);
  const PriceEntry& price = config.price(kind);
  ticket.timeAmount = Wrap32(sold * price.timeCost + price.timePrize);
  ticket.kbAmount = Wrap32(sold * price.kbCost + price.kbPrize);
}

// A ticket still waiting for its draw: shows its line, and when its game is drawn today
// settles it, logging a winner before the ticket goes back to the file.
void EvaluateTicket(Door& door, const DateTime& today, const WinningNumbers& drawn, DrawTally& tally,
                    TicketRecord& ticket) {
  LocalConsole& console = door.platform.console;
  std::string shown = ticket.owner.str() + " - ";
  if (!IsKnownKind(ticket.kind)) {
    console.write(shown);  // nothing more, not even a line end
    return;
  }
  const auto kind = static_cast<GameKind>(ticket.kind);
  shown += GameName(kind) + " - ";
  if (!IsRaffle(kind)) shown += ticket.numbers.str() + " - ";

  if (!IsDrawnToday(kind, door.config, today)) {
    WriteLine(console, shown + "Not Processed Today.");
    return;
  }
  tally.countEvaluated(kind);
  if (!IsWinner(kind, ticket, drawn)) {
    ticket.state = static_cast<uint8_t>(TicketState::Losing);
    WriteLine(console, shown + "Loser.");
    return;
  }
  WriteLine(console, shown + "Winner!");
  LogWinner(door.platform.clock, WinnerLine(door.platform.clock, kind, ticket));
  ticket.state = static_cast<uint8_t>(TicketState::Winning);
  if (IsRaffle(kind)) PayRafflePot(ticket, kind, door.counters, door.config);
  tally.countWinner(kind, ticket);
}

// Evaluates one block of tickets read from `firstIndex` on. Only tickets that were waiting
// go back to the file, each run of them in one write, after every winner among them is
// logged; tickets already drawn are never rewritten.
void EvaluateBlock(Door& door, const DateTime& today, const WinningNumbers& drawn, DrawTally& tally,
                   RecordFile& tickets, std::span<uint8_t> block, int64_t firstIndex, std::size_t records) {
  std::size_t runStart = 0;
  std::size_t runLength = 0;
  const auto writeRun = [&] {
    if (runLength > 0)
      tickets.writeAt(firstIndex + static_cast<int64_t>(runStart),
                      block.subspan(runStart * TicketRecord::kSize, runLength * TicketRecord::kSize));
    runLength = 0;
  };

  for (std::size_t i = 0; i < records; ++i) {
    const auto slot = block.subspan(i * TicketRecord::kSize).first<TicketRecord::kSize>();
    const TicketRecord stored = decodeTicket(slot);
    if (stored.state != static_cast<uint8_t>(TicketState::NotProcessed)) {
      WriteLine(door.platform.console, stored.owner.str() + " - Already Processed.");
      writeRun();
      continue;
    }
    TicketRecord ticket = stored;
    EvaluateTicket(door, today, drawn, tally, ticket);
    // An unchanged ticket keeps its stored bytes exactly, unused ones included.
    if (!(ticket == stored)) {
      const auto bytes = encode(ticket);
      std::copy(bytes.begin(), bytes.end(), slot.begin());
    }
    if (runLength == 0) runStart = i;
    ++runLength;
  }
  writeRun();
}

void EvaluateTickets(Door& door, const DateTime& today, const WinningNumbers& drawn, DrawTally& tally) {
  RecordFile tickets = RecordFile::Open(kTicketsFile, TicketRecord::kSize);
  std::vector<uint8_t> block(kTicketsPerBlock * TicketRecord::kSize);
  ForEachTicketBlock(tickets, block, [&](int64_t firstIndex, std::size_t records) {
    EvaluateBlock(door, today, drawn, tally, tickets, block, firstIndex, records);
  });
  tickets.close();
}

// The bulletin's view of tonight before any ticket is seen: the games drawn and their values.
DrawTally OpenTally(const Door& door, const DateTime& today, const WinningNumbers& drawn) {
  DrawTally tally;
  for (uint8_t number = 1; number <= 7; ++number) {
    const auto kind = static_cast<GameKind>(number);
    GameTally& game = tally.game(kind);
    game.name = GameName(kind);
    game.drawnTonight = IsDrawnToday(kind, door.config, today);
    if (kind == GameKind::WeeklyRaffle) game.raffleNumber = drawn.weeklyRaffle;
    if (kind == GameKind::MonthlyRaffle) game.raffleNumber = drawn.monthlyRaffle;
    if (!IsRaffle(kind)) game.digits = drawn.digits[number - 1];
  }
  return tally;
}

// A raffle's draw day ends its period: numbering starts again at 1000.
void StartNewRafflePeriods(Door& door, const DateTime& today) {
  if (today.weekday == door.config.weeklyRaffleDay) {
    door.counters.weeklyNextNumber = 1000;
    door.counters.weeklySold = 0;
    SaveCounters(door.counters);
  }
  if (today.day == door.config.monthlyRaffleDate) {
    door.counters.monthlyNextNumber = 1000;
    door.counters.monthlySold = 0;
    SaveCounters(door.counters);
  }
}

}  // namespace

// One critical section from before the purge to after the counter reset: no ticket is
// appended to a file the purge is about to replace, and no sale falls between the draw and
// the reset. A second run waits here for the first, and the bulletin it writes tells of
// this run's draw alone.
DrawTally ProcessDraws(Door& door) {
  GameLock lock(door.platform, SysopLockTalk(door.platform.console));
  const int64_t purged = PurgeTickets(door.platform);
  WriteLine(door.platform.console, "Please wait...Processing Tickets...");
  const DateTime today = door.platform.clock.now();
  door.counters = LoadCounters();
  const WinningNumbers drawn = DrawWinningNumbers(door.platform.random, door.counters);
  DrawTally tally = OpenTally(door, today, drawn);
  tally.purged = purged;
  EvaluateTickets(door, today, drawn, tally);
  StartNewRafflePeriods(door, today);
  PublishDrawBulletin(door, tally);
  WriteLine(door.platform.console, "Done!");
  return tally;
}
