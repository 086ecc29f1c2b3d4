#pragma once
// NIGHT.DAT: the door's own record of the last night drawn, so that a night is drawn once.
// It is written before anything of the night is written and again as the night goes on,
// each time whole (a scratch file, synced, renamed over it), under the game lock. A run that
// finds a night not complete finishes that night with its numbers before anything else.
//
// Little-endian, 275 bytes and the winners' names:
//   0  "ZGN1"            4  phase (NightPhase)
//   5  year (16 bits), month, day, weekday, hour, minute, second, hundredths: the night's clock
//   14 the raffle counters the night drew with (GAMEDATA.DAT's 16 bytes)
//   30 weekly raffle number, 34 monthly raffle number (32 bits; 0: none drawn)
//   38 the digits of kinds 1..5, each a length byte and 5 bytes
//   68 WINNERS.LOG's length before the night (64 bits; -1: there was none)
//   76 the settled TICKETS.DAT's identity while the night is kSettled (64 bits), else 0
//   84 how many tickets TICKETS.DAT held when the numbers were drawn (64 bits): the night's
//   92 tickets purged (64 bits), then for kinds 1..7: evaluated, won (64 bits), pot minutes,
//      pot KBytes (32 bits), the number of names (8 bits), each name a length byte and its bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/door_files.h"
#include "data/lottery_records.h"
#include "draw/draw_tally.h"
#include "machine/platform.h"

// A night's winning values; a raffle number of 0 means nothing was drawn.
struct WinningNumbers {
  int32_t weeklyRaffle = 0;
  int32_t monthlyRaffle = 0;
  std::array<std::string, 5> digits;  // kinds 1..5, index kind - 1
  bool operator==(const WinningNumbers&) const = default;
};

// How far the night went; each phase is on disk before the step after it starts.
enum class NightPhase : uint8_t {
  kDrawn = 1,          // numbers drawn: tickets may be logged, TICKETS.DAT is the old one
  kSettled = 2,        // the settled file is whole beside TICKETS.DAT, its tally kept
  kCountersReset = 3,  // TICKETS.DAT replaced, the raffle periods reset; the bulletin to write
  kComplete = 4,
};

struct NightRecord {
  NightPhase phase = NightPhase::kDrawn;
  DateTime night;           // the clock when the night was drawn
  RaffleCounters counters;  // as the night drew them: the pots are paid from them
  WinningNumbers drawn;
  int64_t winnersLogLength = -1;
  uint64_t settledTickets = 0;
  int64_t ticketsDrawn = 0;  // the first records of TICKETS.DAT; those bought since wait
  DrawTally tally;  // from kSettled on; the games' names, days and values are not kept
};

std::vector<uint8_t> EncodeNight(const NightRecord& record);
// Nothing when the bytes are not a night record.
std::optional<NightRecord> DecodeNight(std::span<const uint8_t> bytes);

bool SameDate(const DateTime& a, const DateTime& b);

// Nothing when there is no NIGHT.DAT. One that cannot be read, or is not a night record
// (error 100), is a run-time error: nobody could say then which night was drawn.
std::optional<NightRecord> LoadNight();
void SaveNight(const NightRecord& record);
