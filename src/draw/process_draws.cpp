#include "draw/process_draws.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/byte_order.h"
#include "data/counters_store.h"
#include "data/door_files.h"
#include "data/door_log.h"
#include "data/game_kind.h"
#include "data/game_lock.h"
#include "data/lottery_records.h"
#include "data/record_file.h"
#include "data/winners_log.h"
#include "draw/draw_bulletin.h"
#include "draw/draw_tally.h"
#include "draw/night_record.h"
#include "draw/purge_tickets.h"
#include "draw/report_lines.h"
#include "data/stored_ticket.h"
#include "data/ticket_blocks.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "util/number_text.h"
#include "util/stamps.h"

namespace {

// What every step of the run reads: the machine and the games' days and prices.
struct DrawRun {
  Platform& platform;
  const GameConfig& config;
};

bool IsDrawnToday(GameKind kind, const GameConfig& config, const DateTime& today) {
  const DrawDay draw = DrawDayOf(kind, config);
  switch (draw.cycle) {
    case DrawCycle::kNightly: return true;
    case DrawCycle::kWeekly: return today.weekday == draw.day;
    case DrawCycle::kMonthly: return today.day == draw.day;
  }
  return false;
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
  for (std::size_t i = 0; i < drawn.digits.size(); ++i) drawn.digits[i] = DrawDigits(random, DigitCount(kGameKinds[i]));
  return drawn;
}

// The digits match with blanks on either side ignored, as the ticket screen trims them.
bool IsWinner(GameKind kind, const StoredTicket& ticket, const WinningNumbers& drawn) {
  if (kind == GameKind::WeeklyRaffle) return ticket.raffleNumber() == drawn.weeklyRaffle;
  if (kind == GameKind::MonthlyRaffle) return ticket.raffleNumber() == drawn.monthlyRaffle;
  std::string_view numbers = ticket.numbers();
  while (!numbers.empty() && numbers.back() == ' ') numbers.remove_suffix(1);
  while (!numbers.empty() && numbers.front() == ' ') numbers.remove_prefix(1);
  // At most five digits: compared here, not by a call.
  const std::string& digits = drawn.digits[static_cast<uint8_t>(kind) - 1];
  if (numbers.size() != digits.size()) return false;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] != digits[i]) return false;
  return true;
}

std::string WinnerLine(Clock& clock, GameKind kind, const TicketRecord& ticket) {
  const std::string what = IsRaffle(kind) ? "TicketNumber: " + DecimalText(ticket.raffleNumber)
                                          : "Numbers: " + ticket.numbers.str();
  return LongDate(clock) + ": WINNER : " + ticket.owner.str() + ": " + std::string(GameName(kind)) + " : " + what;
}

// The pot of a raffle period: the price of every ticket sold in it plus the extra prize.
void PayRafflePot(TicketRecord& ticket, GameKind kind, const RaffleCounters& counters, const GameConfig& config) {
  const int32_t nextNumber = kind == GameKind::WeeklyRaffle ? counters.weeklyNextNumber : counters.monthlyNextNumber;
  const int64_t sold = Wrap32(int64_t{nextNumber} - 1000);
  const PriceEntry& price = config.price(kind);
  ticket.timeAmount = Wrap32(sold * price.timeCost + price.timePrize);
  ticket.kbAmount = Wrap32(sold * price.kbCost + price.kbPrize);
}

// What a ticket's line takes from its kind, worked out once a run rather than per ticket.
struct KindLine {
  static constexpr std::size_t kReach = 32;
  std::array<char, kReach> middle{};  // " - " and the game's name and " - "
  std::size_t middleLength = 0;
  bool drawnToday = false;
};

// The lines of the tickets are made in `lines`, which the run reuses so that a ticket costs
// no allocation. A block's winners are logged together, and its lines written, before the
// block goes to the file.
struct Evaluation {
  const GameConfig& config;
  const RaffleCounters& counters;  // the night's, which the raffle pots are paid from
  Clock& clock;                    // the night's, which dates the winners
  const WinningNumbers& drawn;
  DrawTally& tally;
  std::array<KindLine, 8> kinds;  // by kind number, 1..7
  ReportLines lines;
  WinnersLog winners;
};

Evaluation StartEvaluation(const DrawRun& draw, const RaffleCounters& counters, Clock& clock, const DateTime& today,
                           const WinningNumbers& drawn, DrawTally& tally) {
  Evaluation run{draw.config, counters, clock, drawn, tally, {}, ReportLines(draw.platform.console), WinnersLog(clock)};
  for (uint8_t number = 1; number <= 7; ++number) {
    const auto kind = static_cast<GameKind>(number);
    const std::string middle = " - " + std::string(GameName(kind)) + " - ";
    KindLine& line = run.kinds[number];
    line.middleLength = std::min(middle.size(), KindLine::kReach);
    std::copy_n(middle.begin(), line.middleLength, line.middle.begin());
    run.kinds[number].drawnToday = IsDrawnToday(kind, draw.config, today);
  }
  return run;
}

// The owner as stored: its field's whole reach lies inside the record.
void StartLineWithOwner(ReportLines& lines, const StoredTicket& ticket) {
  const std::string_view owner = ticket.owner();
  lines.startLine();
  lines.appendFieldWithin<kTicketOwnerCapacity>(owner.data(), owner.size());
}

// A ticket still waiting for its draw, settled in place in `slot`: shows its line, and when
// its game is drawn today settles it, logging a winner before the ticket goes back to the
// file.
void EvaluateTicket(Evaluation& run, std::span<uint8_t, TicketRecord::kSize> slot) {
  const StoredTicket ticket(slot);
  ReportLines& shown = run.lines;
  StartLineWithOwner(shown, ticket);
  if (!IsGameKind(ticket.kind())) {
    shown.appendLiteral(" - ");
    shown.endWithoutLineEnd();
    return;
  }
  const auto kind = static_cast<GameKind>(ticket.kind());
  const KindLine& kindLine = run.kinds[ticket.kind()];
  shown.appendWithin<KindLine::kReach>(kindLine.middle.data(), kindLine.middleLength);
  if (!IsRaffle(kind)) {
    const std::string_view numbers = ticket.numbers();
    shown.appendFieldWithin<kTicketNumbersCapacity>(numbers.data(), numbers.size());
    shown.appendLiteral(" - ");
  }

  if (!kindLine.drawnToday) {
    shown.appendLiteral("Not Processed Today.");
    shown.endLine();
    return;
  }
  run.tally.countEvaluated(kind);
  if (!IsWinner(kind, ticket, run.drawn)) {
    shown.appendLiteral("Loser.");
    shown.endLine();
    SettleInPlace(slot, TicketState::Losing);
    return;
  }
  shown.appendLiteral("Winner!");
  shown.endLine();
  TicketRecord winner = DecodeTicket(slot);
  run.winners.add(WinnerLine(run.clock, kind, winner));
  winner.state = static_cast<uint8_t>(TicketState::Winning);
  if (IsRaffle(kind)) PayRafflePot(winner, kind, run.counters, run.config);
  run.tally.countWinner(kind, winner);
  const auto bytes = Encode(winner);
  std::copy(bytes.begin(), bytes.end(), slot.begin());
}

// Shows and settles in place the kept tickets of one block, before the purge copies it to
// the new TICKETS.DAT. Tickets already drawn go there with the very bytes just read.
void EvaluateBlock(Evaluation& run, std::span<uint8_t> block) {
  try {
    for (std::size_t i = 0; i < block.size() / TicketRecord::kSize; ++i) {
      const auto slot = block.subspan(i * TicketRecord::kSize).first<TicketRecord::kSize>();
      const StoredTicket stored(slot);
      if (stored.state() != static_cast<uint8_t>(TicketState::NotProcessed)) {
        StartLineWithOwner(run.lines, stored);
        run.lines.appendLiteral(" - Already Processed.");
        run.lines.endLine();
        continue;
      }
      EvaluateTicket(run, slot);
    }
  } catch (...) {
    run.lines.flush();  // the lines of the tickets before the failure still show
    throw;
  }
  run.lines.flush();
  run.winners.write();
}

// The bulletin's view of tonight before any ticket is seen: the games drawn and their values.
DrawTally OpenTally(const GameConfig& config, const DateTime& today, const WinningNumbers& drawn) {
  DrawTally tally;
  for (uint8_t number = 1; number <= 7; ++number) {
    const auto kind = static_cast<GameKind>(number);
    GameTally& game = tally.game(kind);
    game.name = GameName(kind);
    game.drawnTonight = IsDrawnToday(kind, config, today);
    if (kind == GameKind::WeeklyRaffle) game.raffleNumber = drawn.weeklyRaffle;
    if (kind == GameKind::MonthlyRaffle) game.raffleNumber = drawn.monthlyRaffle;
    if (!IsRaffle(kind)) game.digits = drawn.digits[number - 1];
  }
  return tally;
}

// A raffle's draw day ends its period: numbering starts again at 1000. The counters are
// read again, so that a night finished later keeps what was sold since.
void StartNewRafflePeriods(const GameConfig& config, const DateTime& night) {
  const bool weekly = night.weekday == config.weeklyRaffleDay;
  const bool monthly = night.day == config.monthlyRaffleDate;
  if (!weekly && !monthly) return;
  RaffleCounters counters = LoadCounters();
  if (weekly) {
    counters.weeklyNextNumber = 1000;
    counters.weeklySold = 0;
  }
  if (monthly) {
    counters.monthlyNextNumber = 1000;
    counters.monthlySold = 0;
  }
  SaveCounters(counters);
}

// The clock of the night being drawn: its winners and bulletin carry its date (and its log
// header its time) whenever the night is finished.
class NightClock : public Clock {
 public:
  NightClock(Clock& clock, const DateTime& night) : clock_(clock), night_(night) {}
  DateTime now() override { return night_; }
  int64_t milliseconds() override { return clock_.milliseconds(); }
  void pause(int milliseconds) override { clock_.pause(milliseconds); }

 private:
  Clock& clock_;
  DateTime night_;
};

// The tally kept in the record, with the games' names, days and values of that night.
DrawTally NightTally(const GameConfig& config, const NightRecord& night) {
  DrawTally tally = OpenTally(config, night.night, night.drawn);
  tally.purged = night.tally.purged;
  for (const GameKind kind : kGameKinds) {
    const GameTally& kept = night.tally.game(kind);
    GameTally& game = tally.game(kind);
    game.evaluated = kept.evaluated;
    game.won = kept.won;
    game.winners = kept.winners;
    game.potMinutes = kept.potMinutes;
    game.potKbytes = kept.potKbytes;
  }
  return tally;
}

// After TICKETS.DAT is replaced: the raffle periods reset (kSettled), then the bulletin.
// The record is written once, complete, or with the bulletin still to write when one of its
// files could not be.
DrawTally FinishReplacedNight(const DrawRun& draw, NightRecord& night) {
  if (night.phase == NightPhase::kSettled) StartNewRafflePeriods(draw.config, night.night);
  night.phase = NightPhase::kCountersReset;
  night.settledTickets = 0;
  NightClock clock(draw.platform.clock, night.night);
  const DrawTally tally = NightTally(draw.config, night);
  if (PublishDrawBulletin(draw.platform.console, draw.config, tally, LongDate(clock))) night.phase = NightPhase::kComplete;
  SaveNight(night);
  draw.platform.console.writePlainLine("Done!");
  return tally;
}

// The tickets are drawn while the purge copies them, so the file is read once and written
// once; each winner is logged before its block goes to the new file. The new file is whole
// on disk, and the night's tally kept, before it takes the old one's place.
DrawTally SettleNight(const DrawRun& draw, NightRecord& night, TicketPurge& purge) {
  NightClock clock(draw.platform.clock, night.night);
  DrawTally tally = OpenTally(draw.config, night.night, night.drawn);
  Evaluation run = StartEvaluation(draw, night.counters, clock, night.night, night.drawn, tally);
  tally.purged = purge.copy([&](std::span<uint8_t> block) { EvaluateBlock(run, block); }, night.ticketsDrawn);
  run.winners.close();
  night.tally = tally;
  night.settledTickets = purge.newIdentity();
  night.phase = NightPhase::kSettled;
  SaveNight(night);
  purge.replace();
  return FinishReplacedNight(draw, night);
}

void Announce(const DrawRun& draw, const std::string& text) {
  draw.platform.console.writePlainLine(text);
  LogEvent(text);
}

// A night left unfinished by a failed or killed run, finished as it would have gone.
DrawTally FinishNight(const DrawRun& draw, NightRecord night) {
  NightClock clock(draw.platform.clock, night.night);
  Announce(draw, "Finishing the draw of " + LongDate(clock) + ", which did not end.");
  const bool replaced = night.phase != NightPhase::kDrawn &&
                        (night.phase != NightPhase::kSettled || FileIdentity(kTicketsFile) == night.settledTickets);
  if (replaced) return FinishReplacedNight(draw, night);
  // The old TICKETS.DAT is still in place: the whole night again, from its lines in the log on.
  TicketPurge purge(draw.platform);
  draw.platform.console.writePlainLine("Please wait...Processing Tickets...");
  CutWinnersLogBack(night.winnersLogLength);
  night.phase = NightPhase::kDrawn;
  return SettleNight(draw, night, purge);
}

DrawTally DrawNight(const DrawRun& draw, const DateTime& today) {
  TicketPurge purge(draw.platform);
  draw.platform.console.writePlainLine("Please wait...Processing Tickets...");
  RaffleCounters counters;
  try {
    counters = LoadCounters();
  } catch (const RunTimeError& error) {
    // No counters to draw with: the purge still runs, as it would before any draw. Any
    // other failure stops the run here, before anything of the night is written.
    if (error.code == dos_error::kFileNotFound) purge.run();
    throw;
  }
  NightRecord night;
  night.night = today;
  night.counters = counters;
  night.drawn = DrawWinningNumbers(draw.platform.random, counters);
  night.winnersLogLength = WinnersLogLength();
  night.ticketsDrawn = purge.ticketCount();
  SaveNight(night);
  return SettleNight(draw, night, purge);
}

}  // namespace

// One critical section from before the purge to after the counter reset: no ticket is
// appended to a file the purge is about to replace, and no sale falls between the draw and
// the reset. A second run waits here for the first.
//
// A night is drawn once. Its record (NIGHT.DAT) is on disk at each phase before the step
// after it starts, and a run finishes an unfinished night before anything else; the order
// it relies on:
//   1. kDrawn: the numbers, the counters drawn with, WINNERS.LOG's length and how many
//      tickets there are, before the first winner line. Until step 3 the old TICKETS.DAT is
//      in place, so a rerun cuts the log back to that length and draws the same tickets
//      with the same numbers again; tickets sold after the kill wait for the next draw.
//   2. The settled tickets whole on disk in TEMPDEL!.DAT, with the old file's owner and mode.
//   3. kSettled: the tally and TEMPDEL!.DAT's identity, then the rename. TICKETS.DAT with
//      that identity tells a rerun that the rename was made; otherwise it is step 1 again.
//   4. The raffle periods reset (a rerun in kSettled resets them again: a sale between a
//      kill there and the rerun would start the new period twice), the bulletin from the
//      tally, then kComplete, or kCountersReset while the bulletin is still to write.
// A run on a complete night of today draws nothing; a night of an earlier day is finished
// with its own date, and today's draw follows.
DrawTally ProcessDraws(Platform& platform, const GameConfig& config) {
  const DrawRun draw{platform, config};
  GameLock lock(platform, SysopLockTalk(platform));
  const DateTime today = platform.clock.now();
  const std::optional<NightRecord> night = LoadNight();
  if (night && night->phase != NightPhase::kComplete) {
    DrawTally finished = FinishNight(draw, *night);
    if (SameDate(night->night, today)) return finished;
  } else if (night && SameDate(night->night, today)) {
    NightClock clock(platform.clock, night->night);
    Announce(draw, "The draw of " + LongDate(clock) + " is done: nothing drawn, no file changed.");
    return DrawTally{};
  }
  return DrawNight(draw, today);
}
