/*
 * Paints a single page from what door already holds: the draw days come from its configuration and
 * the raffle sales from its counters, and this code opens no file itself. The weekly games come
 * first, then the monthly ones in the same order. The closing Enter prompt keeps the page up until
 * the caller has read it.
 */
#include "screens/information_screen.h"

#include <string>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "caller/status_line.h"
#include "data/game_kind.h"
#include "door.h"
#include "util/number_text.h"
#include "util/text.h"
#include "util/weekday_name.h"

namespace {

// The leading reset drops the bold that kBrightRed turns on; without it, text after a red number
// would come out bright cyan.
constexpr const char* kCyan = "\x1b[0m\x1b[36m";
constexpr const char* kBrightRed = "\x1b[31;1m";

// For a weekly or monthly game.
void ShowDrawDay(Door& door, GameKind kind) {
  // The day is a weekday under a weekly cycle and a day of the month otherwise: a monthly 5 prints
  // "on day #5 of each month."
  const DrawDay draw = DrawDayOf(kind, door.config);
  const std::string lead = std::string(kCyan) + std::string(GameName(kind)) + " winning numbers are drawn ";
  if (draw.cycle == DrawCycle::kWeekly) {
    SendLine(door, lead + "every " + kBrightRed + WeekdayName(draw.day));
  } else {
    SendLine(door, lead + "on day #" + kBrightRed + DecimalText(draw.day) + " " + kCyan + "of each month.");
  }
}

void ShowRaffleSales(Door& door, const char* period, int32_t sold) {
  SendLine(door, std::string(kCyan) + "There have been " + kBrightRed + DecimalText(sold) + " " + kCyan + period +
                     " Raffle tickets sold for the upcoming draw.");
}

}  // namespace

void ShowInformation(Door& door) {
  ClearScreen(door);
  DrawStatusLine(door);
  SendLine(door, "\x1b[36;1mDAZIZevude Lottery Games - Statistics & Information");
  // 51 is the length of the title above, so a changed title needs a new count.
  SendLine(door, kBrightRed + RepeatChar(51, '\xc4') + "\x1b[0m");
  SendLine(door, "");
  ShowDrawDay(door, GameKind::WeeklyPick3);
  ShowDrawDay(door, GameKind::WeeklySuperJackpot);
  ShowDrawDay(door, GameKind::WeeklyRaffle);
  SendLine(door, "");
  ShowDrawDay(door, GameKind::MonthlyPick3);
  ShowDrawDay(door, GameKind::MonthlySuperJackpot);
  ShowDrawDay(door, GameKind::MonthlyRaffle);
  SendLine(door, "");
  ShowRaffleSales(door, "Weekly", door.counters.weeklySold);
  ShowRaffleSales(door, "Monthly", door.counters.monthlySold);
  SendLine(door, "");
  SendLine(door, "");
  PressEnter(door);
}
