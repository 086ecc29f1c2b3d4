#pragma once
// What each of the seven games is: its name, how many digits a ticket picks and on which
// day it is drawn. Every screen and the draw ask here rather than keep their own lists.

#include <cstdint>
#include <string_view>

#include "data/lottery_records.h"

inline constexpr GameKind kGameKinds[] = {GameKind::DailyPick3,         GameKind::WeeklyPick3,
                                          GameKind::MonthlyPick3,       GameKind::WeeklySuperJackpot,
                                          GameKind::MonthlySuperJackpot, GameKind::WeeklyRaffle,
                                          GameKind::MonthlyRaffle};

// A stored kind byte names a game only in 1..7; other values come from damaged files.
constexpr bool IsGameKind(uint8_t kind) { return kind >= 1 && kind <= 7; }

constexpr bool IsRaffle(GameKind kind) { return kind == GameKind::WeeklyRaffle || kind == GameKind::MonthlyRaffle; }

// 3 for a Pick 3 game, 5 for a Super JackPOT game, 0 for a raffle (its ticket has a number).
int DigitCount(GameKind kind);

// "Daily Pick 3" .. "Monthly Raffle".
std::string_view GameName(GameKind kind);

enum class DrawCycle { kNightly, kWeekly, kMonthly };

struct DrawDay {
  DrawCycle cycle = DrawCycle::kNightly;
  uint8_t day = 0;  // weekly: 0 = Sunday; monthly: the date; nightly: unused
};

DrawDay DrawDayOf(GameKind kind, const GameConfig& config);
