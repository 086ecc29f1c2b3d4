/*
 * Each record has a plain struct to work on in memory and a kSize giving its length on disk, and
 * an Encode and a decoder carry it between the two. The spans and arrays have kSize in their type,
 * so a record of one length cannot be passed as another by mistake. The enum values and the
 * offsets in ticket_field are part of the stored format: changing one gives existing files a
 * different meaning.
 */
#pragma once
// The lottery's own records: ZGAME.CFG, GAMEDATA.DAT, TICKETS.DAT, USERDATA.DAT.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/counted_string.h"

// Stored in a ticket's kind byte, and less one the index of the game's prices, so the values must
// stay consecutive from 1.
enum class GameKind : uint8_t {
  DailyPick3 = 1,
  WeeklyPick3 = 2,
  MonthlyPick3 = 3,
  WeeklySuperJackpot = 4,
  MonthlySuperJackpot = 5,
  WeeklyRaffle = 6,
  MonthlyRaffle = 7,
};

enum class TicketState : uint8_t {
  NotProcessed = 1,
  Losing = 2,
  LosingSeen = 3,
  Winning = 4,
  WinningCredited = 5,
};

struct PriceEntry {
  int32_t timeCost = 0;
  int32_t kbCost = 0;
  int32_t timePrize = 0;
  int32_t kbPrize = 0;
  bool operator==(const PriceEntry&) const = default;
};

struct GameConfig {
  static constexpr std::size_t kSize = 118;
  uint8_t weeklyPick3Day = 0;
  uint8_t monthlyPick3Date = 0;
  uint8_t weeklyJackpotDay = 0;
  uint8_t monthlyJackpotDate = 0;
  uint8_t weeklyRaffleDay = 0;
  uint8_t monthlyRaffleDate = 0;
  std::array<PriceEntry, 7> prices{};  // index kind - 1

  // No range check: a kind byte taken from a ticket must be known to be 1 to 7 before it is cast
  // and used here, since 0 or 8 would index outside the array.
  PriceEntry& price(GameKind kind) { return prices[static_cast<uint8_t>(kind) - 1]; }
  const PriceEntry& price(GameKind kind) const { return prices[static_cast<uint8_t>(kind) - 1]; }
  bool operator==(const GameConfig&) const = default;
};

struct RaffleCounters {
  static constexpr std::size_t kSize = 16;
  int32_t weeklySold = 0;
  int32_t monthlySold = 0;
  // The number the next raffle ticket gets, not the last one given: from fresh counters the first
  // weekly ticket is 1000, leaving weeklySold at 1 and this at 1001.
  int32_t weeklyNextNumber = 1000;
  int32_t monthlyNextNumber = 1000;
  bool operator==(const RaffleCounters&) const = default;
};

// Where a stored ticket's fields lie, for the draw, which reads and settles tickets in place.
namespace ticket_field {
inline constexpr std::size_t kOwner = 0;
inline constexpr std::size_t kReserved = 36;
inline constexpr std::size_t kState = 37;
inline constexpr std::size_t kKind = 38;
// The 32-bit fields follow the three single bytes directly and so are not aligned; they have to be
// read and written through the byte-order helpers, not through a pointer cast.
inline constexpr std::size_t kRaffleNumber = 39;
inline constexpr std::size_t kTimeAmount = 43;
inline constexpr std::size_t kKbAmount = 47;
inline constexpr std::size_t kNumbers = 51;
}  // namespace ticket_field

struct TicketRecord {
  // The numbers at 51 take a length byte and 5 characters, which ends the record at 57. The file
  // is divided by this size, so sizeof, which may include padding, cannot stand in for it.
  static constexpr std::size_t kSize = 57;
  CountedString<35> owner;
  uint8_t reserved = 0;
  uint8_t state = 0;  // a TicketState; other values occur only in damaged files
  uint8_t kind = 0;   // a GameKind; likewise
  int32_t raffleNumber = 0;
  int32_t timeAmount = 0;
  int32_t kbAmount = 0;
  CountedString<5> numbers;
  bool operator==(const TicketRecord&) const = default;
};

struct LotteryAccount {
  static constexpr std::size_t kSize = 60;
  CountedString<35> name;
  int32_t timeSpent = 0;
  int32_t timeWon = 0;
  int32_t kbSpent = 0;
  int32_t kbWon = 0;
  int32_t timeBalance = 0;
  int32_t kbBalance = 0;
  bool operator==(const LotteryAccount&) const = default;
};

std::array<uint8_t, GameConfig::kSize> Encode(const GameConfig& config);
GameConfig DecodeGameConfig(std::span<const uint8_t, GameConfig::kSize> bytes);

std::array<uint8_t, RaffleCounters::kSize> Encode(const RaffleCounters& counters);
RaffleCounters DecodeRaffleCounters(std::span<const uint8_t, RaffleCounters::kSize> bytes);

std::array<uint8_t, TicketRecord::kSize> Encode(const TicketRecord& ticket);
TicketRecord DecodeTicket(std::span<const uint8_t, TicketRecord::kSize> bytes);

std::array<uint8_t, LotteryAccount::kSize> Encode(const LotteryAccount& account);
LotteryAccount DecodeLotteryAccount(std::span<const uint8_t, LotteryAccount::kSize> bytes);
