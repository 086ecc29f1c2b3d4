/*
 * Builds date and time texts from a clock. Each function takes a single reading and forms all
 * parts from it, so a text cannot mix the minute before a change with the second after it.
 */
#include "util/stamps.h"

#include <algorithm>
#include <array>

#include "util/number_text.h"

namespace {

// One digit gets a "0" in front; longer texts stay as they are.
std::string ZeroPadded(std::string text) {
  if (text.size() == 1) text.insert(0, "0");
  return text;
}

std::string ZeroPadded(int value) { return ZeroPadded(DecimalText(value)); }

constexpr std::array<const char*, 12> kMonthNames = {
    "January ", "February ", "March ", "April ", "May ", "June ",
    "July ", "August ", "September ", "October ", "November ", "December ",
};

}  // namespace

std::string DateStamp(Clock& clock) {
  const DateTime now = clock.now();
  const std::string year = DecimalText(now.year);
  // Drops the first two digits of the year: 1996 gives "96". The `min` keeps `substr` from
  // throwing on a year of one digit.
  return ZeroPadded(now.month) + "-" + ZeroPadded(now.day) + "-" + ZeroPadded(year.substr(std::min<size_t>(2, year.size())));
}

std::string HourMinuteStamp(Clock& clock) {
  const DateTime now = clock.now();
  return ZeroPadded(now.hour) + ":" + ZeroPadded(now.minute);
}

std::string HourMinuteSecondStamp(Clock& clock) {
  const DateTime now = clock.now();
  return ZeroPadded(now.hour) + ":" + ZeroPadded(now.minute) + ":" + ZeroPadded(now.second);
}

std::string LongDate(Clock& clock) {
  const DateTime now = clock.now();
  // `at` throws for a month outside 1 to 12.
  return std::string(kMonthNames.at(static_cast<size_t>(now.month - 1))) + DecimalText(now.day) + ", " +
         DecimalText(now.year);
}
