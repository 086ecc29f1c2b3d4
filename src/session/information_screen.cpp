/*
 * Builds one screen of draw days and raffle sales from the door's configuration and counters,
 * which the code here only reads. ShowInformation lays the page out from top to bottom, while
 * three helpers each send one sentence and switch colour around its value. PressEnter comes last,
 * so the main menu does not redraw over the page at once.
 */
#include "session/information_screen.h"

#include <string>

#include "console/door_output.h"
#include "console/key_wait.h"
#include "console/status_line.h"
#include "door.h"
#include "util/number_text.h"
#include "util/text.h"
#include "util/weekday_name.h"

namespace {

// The reset comes first to drop the bold and red left by kBrightRed; without it the cyan after a
// value would stay bright.
constexpr const char* kCyan = "\x1b[0m\x1b[36m";
constexpr const char* kBrightRed = "\x1b[31;1m";

// Ends in bright red with no reset: the next sentence starts with kCyan, which clears it.
void ShowWeeklyDraw(Door& door, const char* game, uint8_t weekday) {
  SendLine(door, std::string(kCyan) + "Weekly " + game + " winning numbers are drawn every " + kBrightRed +
                     WeekdayName(weekday));
}

void ShowMonthlyDraw(Door& door, const char* game, uint8_t date) {
  SendLine(door, std::string(kCyan) + "Monthly " + game + " winning numbers are drawn on day #" + kBrightRed +
                     DecimalText(date) + " " + kCyan + "of each month.");
}

void ShowRaffleSales(Door& door, const char* period, int32_t sold) {
  SendLine(door, std::string(kCyan) + "There have been " + kBrightRed + DecimalText(sold) + " " + kCyan + period +
                     " Raffle tickets sold for the upcoming draw.");
}

}  // namespace

void ShowInformation(Door& door) {
  const GameConfig& config = door.config;
  ClearScreen(door);
  DrawStatusLine(door);
  SendLine(door, "\x1b[36;1mDAZIZevude Lottery Games - Statistics & Information");
  // Fifty-one line characters of code page 437, as many as the title above has visible characters;
  // a changed title needs a new count.
  SendLine(door, kBrightRed + RepeatChar(51, '\xc4') + "\x1b[0m");
  SendLine(door, "");
  ShowWeeklyDraw(door, "Pick 3", config.weeklyPick3Day);
  ShowWeeklyDraw(door, "Super JackPOT", config.weeklyJackpotDay);
  ShowWeeklyDraw(door, "Raffle", config.weeklyRaffleDay);
  SendLine(door, "");
  ShowMonthlyDraw(door, "Pick 3", config.monthlyPick3Date);
  ShowMonthlyDraw(door, "Super JackPOT", config.monthlyJackpotDate);
  ShowMonthlyDraw(door, "Raffle", config.monthlyRaffleDate);
  SendLine(door, "");
  ShowRaffleSales(door, "Weekly", door.counters.weeklySold);
  ShowRaffleSales(door, "Monthly", door.counters.monthlySold);
  SendLine(door, "");
  SendLine(door, "");
  PressEnter(door);
}
