/*
 * Looks the number up in a table of names; one past its end, such as 9, gives "day 9 (not a
 * weekday)".
 */
#include "util/weekday_name.h"

#include <array>

#include "util/number_text.h"

std::string WeekdayName(uint8_t weekday) {
  static constexpr std::array<const char*, 7> kNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};
  if (weekday < kNames.size()) return kNames[weekday];
  return "day " + DecimalText(weekday) + " (not a weekday)";
}
