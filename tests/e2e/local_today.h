#pragma once
// Today's date on the machine's clock, for the dates the built door writes into its files
// (a test that runs across midnight checks LocalToday() again and skips).

#include <ctime>
#include <string>

struct Today {
  int weekday;  // 0 = Sunday
  int day;
  int month;
  int year;
  bool operator==(const Today&) const = default;
};

inline Today LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_wday, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// "December 22, 2026"
inline std::string LongDateOf(const Today& today) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  return std::string(kMonths[today.month - 1]) + " " + std::to_string(today.day) + ", " + std::to_string(today.year);
}
