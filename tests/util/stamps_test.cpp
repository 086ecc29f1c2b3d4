/*
 * Sets a FakeClock to chosen moments and compares the texts that the stamp functions build from
 * it. A table covers padding and the two-digit year, and a loop covers the month names. The last
 * test moves the clock between calls, so a stamp kept from an earlier call would show up.
 */
#include "util/stamps.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace {

struct StampCase {
  DateTime at;
  std::string date;
  std::string time;
  std::string clock;
  std::string longDate;
};

DateTime At(int year, int month, int day, int hour, int minute, int second) {
  DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

class StampsTest : public testing::TestWithParam<StampCase> {};

TEST_P(StampsTest, FormatTheClock) {
  const StampCase& c = GetParam();
  FakeClock clock;
  clock.set(c.at);
  EXPECT_EQ(DateStamp(clock), c.date);
  EXPECT_EQ(HourMinuteStamp(clock), c.time);
  EXPECT_EQ(HourMinuteSecondStamp(clock), c.clock);
  EXPECT_EQ(LongDate(clock), c.longDate);
}

// Single-digit parts get a leading zero in the stamps but not in the long date: the same day reads
// 03-07-96 and March 7, 1996. Hours run on a 24-hour clock, and the year 2000 shrinks to 00.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampsTest,
    testing::Values(StampCase{At(1996, 3, 7, 9, 5, 3), "03-07-96", "09:05", "09:05:03", "March 7, 1996"},
                    StampCase{At(1996, 3, 7, 0, 0, 0), "03-07-96", "00:00", "00:00:00", "March 7, 1996"},
                    StampCase{At(1996, 3, 7, 21, 1, 59), "03-07-96", "21:01", "21:01:59", "March 7, 1996"},
                    StampCase{At(2000, 1, 1, 12, 0, 0), "01-01-00", "12:00", "12:00:00", "January 1, 2000"},
                    StampCase{At(2005, 12, 31, 23, 59, 59), "12-31-05", "23:59", "23:59:59", "December 31, 2005"},
                    StampCase{At(1996, 5, 1, 10, 10, 10), "05-01-96", "10:10", "10:10:10", "May 1, 1996"},
                    StampCase{At(1996, 9, 30, 1, 2, 3), "09-30-96", "01:02", "01:02:03", "September 30, 1996"}));

TEST(StampsTest, EveryMonthHasItsName) {
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  FakeClock clock;
  for (int month = 1; month <= 12; ++month) {
    // The fixed day and year leave the month name as the only thing that varies; months count from
    // 1, the array from 0.
    clock.set(At(1999, month, 15, 8, 0, 0));
    EXPECT_EQ(LongDate(clock), std::string(names[month - 1]) + " 15, 1999");
  }
}

TEST(StampsTest, EachCallReadsTheClockAfresh) {
  FakeClock clock;
  clock.set(At(1996, 3, 7, 23, 59, 59));
  EXPECT_EQ(HourMinuteSecondStamp(clock), "23:59:59");
  // Counted in milliseconds: one second after 23:59:59 crosses midnight, so the time and the date
  // must both roll over.
  clock.advance(1000);
  EXPECT_EQ(HourMinuteSecondStamp(clock), "00:00:00");
  EXPECT_EQ(DateStamp(clock), "03-08-96");
}

}  // namespace
