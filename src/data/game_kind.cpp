/*
 * Answers questions about a game from its kind alone, except for the draw day, which also needs
 * the configuration. Each function is a switch naming all seven kinds, with a fallback return
 * behind it for other values. Nothing is cached, so a changed configuration counts from the next
 * call.
 */
#include "data/game_kind.h"

int DigitCount(GameKind kind) {
  switch (kind) {
    case GameKind::DailyPick3:
    case GameKind::WeeklyPick3:
    case GameKind::MonthlyPick3: return 3;
    case GameKind::WeeklySuperJackpot:
    case GameKind::MonthlySuperJackpot: return 5;
    case GameKind::WeeklyRaffle:
    case GameKind::MonthlyRaffle: return 0;
  }
  // The same answer as for a raffle, so 0 alone does not prove the kind valid.
  return 0;
}

std::string_view GameName(GameKind kind) {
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

DrawDay DrawDayOf(GameKind kind, const GameConfig& config) {
  switch (kind) {
    case GameKind::DailyPick3: return {DrawCycle::kNightly, 0};
    case GameKind::WeeklyPick3: return {DrawCycle::kWeekly, config.weeklyPick3Day};
    case GameKind::MonthlyPick3: return {DrawCycle::kMonthly, config.monthlyPick3Date};
    case GameKind::WeeklySuperJackpot: return {DrawCycle::kWeekly, config.weeklyJackpotDay};
    case GameKind::MonthlySuperJackpot: return {DrawCycle::kMonthly, config.monthlyJackpotDate};
    case GameKind::WeeklyRaffle: return {DrawCycle::kWeekly, config.weeklyRaffleDay};
    case GameKind::MonthlyRaffle: return {DrawCycle::kMonthly, config.monthlyRaffleDate};
  }
  // The default is nightly with day 0, just what Daily Pick 3 gives; a stored kind byte needs
  // IsGameKind first to tell them apart.
  return {};
}
