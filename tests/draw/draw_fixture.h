#pragma once
// A draw run on the fake machine in a temporary directory, with record bytes built by hand
// (never by the codecs under test).

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door.h"
#include "fakes/fake_platform.h"
#include "fakes/record_bytes.h"

namespace draw_test {

// One TICKETS.DAT record, 57 bytes.
struct Ticket {
  std::string owner = "Tess";
  uint8_t state = 1;
  uint8_t kind = 1;
  int32_t raffleNumber = 0;
  int32_t minutes = 0;
  int32_t kbytes = 0;
  std::string numbers = "123";
  uint8_t filler = 0;  // the unused bytes of both texts; a damaged or foreign file has junk there

  Bytes bytes() const {
    return Cat({Counted(35, owner, filler), {0, state, kind}, Le32(raffleNumber), Le32(minutes), Le32(kbytes),
                Counted(5, numbers, filler)});
  }
};

// A Pick 3 or JackPOT ticket waiting for its draw, and a raffle ticket.
inline Ticket Pick(uint8_t kind, std::string owner, std::string numbers) {
  Ticket ticket;
  ticket.owner = std::move(owner);
  ticket.kind = kind;
  ticket.numbers = std::move(numbers);
  ticket.minutes = 2;
  ticket.kbytes = 30;
  return ticket;
}

inline Ticket Raffle(uint8_t kind, std::string owner, int32_t number) {
  Ticket ticket;
  ticket.owner = std::move(owner);
  ticket.kind = kind;
  ticket.raffleNumber = number;
  ticket.numbers = "";
  ticket.minutes = 5;
  ticket.kbytes = 20;
  return ticket;
}

inline Bytes Tickets(const std::vector<Ticket>& tickets) {
  Bytes all;
  for (const Ticket& ticket : tickets) {
    const Bytes one = ticket.bytes();
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

inline std::vector<uint32_t> Repeat(uint32_t value, std::size_t times) { return std::vector<uint32_t>(times, value); }

inline std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
  std::vector<uint32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The fake clock's day: Thursday 7 March 1996.
inline constexpr uint8_t kToday = 7;
inline constexpr uint8_t kThursday = 4;

class DrawRunTest : public ::testing::Test {
 protected:
  // Every game scheduled for today, or for none of the days of this run.
  void ScheduleAllToday() { Schedule(kThursday, kToday); }
  void ScheduleNoneToday() { Schedule(kThursday + 1, kToday + 1); }
  void Schedule(uint8_t weekday, uint8_t date) {
    door.config.weeklyPick3Day = door.config.weeklyJackpotDay = door.config.weeklyRaffleDay = weekday;
    door.config.monthlyPick3Date = door.config.monthlyJackpotDate = door.config.monthlyRaffleDate = date;
  }

  void WriteTickets(const std::vector<Ticket>& tickets) { WriteFileBytes("TICKETS.DAT", Tickets(tickets)); }
  void WriteCounters(int32_t weeklySold, int32_t monthlySold, int32_t weeklyNext, int32_t monthlyNext) {
    WriteFileBytes("GAMEDATA.DAT", CounterBytes(weeklySold, monthlySold, weeklyNext, monthlyNext));
  }
  Bytes TicketsOnDisk() { return ReadFileBytes("TICKETS.DAT"); }

  // The console's rows down to the cursor, trailing blanks removed, the empty row under
  // the last line end left off.
  std::vector<std::string> ConsoleLines() {
    std::vector<std::string> lines;
    for (int row = 1; row <= fake.screen().cursorRow(); ++row) lines.push_back(fake.screen().rowTextTrimmed(row));
    if (fake.screen().cursorColumn() == 1 && !lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  TemporaryDirectory directory;
  FakePlatform fake;
  Door door{fake.platform};
};

}  // namespace draw_test
