/*
 * Checks that a sold ticket gets the right raffle number and that counters and ticket reach their
 * files in a safe order. The fixture lays down fresh files and a matching set of counters in
 * memory; a sale then changes those counters, saves them and appends the ticket. Results are
 * compared with whole expected file contents, so a stray or missing byte fails. The last test
 * repeats one sale with a failure at each successive file operation.
 */
#include "data/ticket_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/counters_store.h"
#include "fakes/fake_platform.h"
#include "fakes/faulty_directory.h"
#include "fakes/record_bytes.h"
#include "fakes/run_time_error_of.h"
#include "host/file_system.h"

namespace {

// The raffle number keeps its default, which only numbering changes. The owner's trailing blank
// must survive into the file.
TicketRecord NewTicket(GameKind kind, std::string_view numbers = "") {
  TicketRecord ticket;
  ticket.owner = "Test Caller ";
  ticket.state = 1;
  ticket.kind = static_cast<uint8_t>(kind);
  ticket.timeAmount = 10;
  ticket.kbAmount = 100;
  ticket.numbers = numbers;
  return ticket;
}

// The expected record is laid out by offset rather than through the record codec, with the same
// amounts as NewTicket: 10 at byte 43 and 100 at byte 47.
std::vector<uint8_t> TicketBytes(uint8_t kind, int32_t raffleNumber, std::string_view numbers) {
  return RecordBytes(57)
      .text(0, "Test Caller ")
      .put(36, {0, 1, kind})
      .int32(39, raffleNumber)
      .int32(43, 10)
      .int32(47, 100)
      .text(51, numbers);
}

// A ticket stored as a sale stores it, in the order a sale writes: numbered, the counters
// saved, then the ticket appended.
void NumberAndAppend(TicketRecord& ticket, RaffleCounters& counters) {
  // Numbering moves the counters on in memory, so the save must follow it. A run stopped before
  // the append then loses number 1000 instead of selling it twice, since the file already says
  // 1001.
  NumberTicket(ticket, counters);
  SaveCounters(counters);
  AppendTicket(ticket);
}

class AppendTicketTest : public testing::Test {
 protected:
  // The members are constructed before this body runs, so the temporary directory is already in
  // place for these writes.
  AppendTicketTest() {
    WriteFileBytes("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
    WriteFileBytes("TICKETS.DAT", {});
  }
  TemporaryDirectory directory;
  RaffleCounters counters{0, 0, 1000, 1000};
};

// Raffle tickets are numbered per period, from 1000.
TEST_F(AppendTicketTest, RaffleNumbersFrom1000) {
  TicketRecord first = NewTicket(GameKind::WeeklyRaffle);
  TicketRecord second = NewTicket(GameKind::WeeklyRaffle);
  TicketRecord monthly = NewTicket(GameKind::MonthlyRaffle);
  NumberAndAppend(first, counters);
  NumberAndAppend(second, counters);
  NumberAndAppend(monthly, counters);

  EXPECT_EQ(first.raffleNumber, 1000);
  EXPECT_EQ(second.raffleNumber, 1001);
  EXPECT_EQ(monthly.raffleNumber, 1000);
  // Two weekly sales and one monthly give counts 2 and 1, and next numbers 1002 and 1001.
  EXPECT_EQ(counters, (RaffleCounters{2, 1, 1002, 1001}));
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(2, 1, 1002, 1001));
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({TicketBytes(6, 1000, ""), TicketBytes(6, 1001, ""),
                                               TicketBytes(7, 1000, "")}));
}

// After a reset the next raffle ticket is 1000 again.
TEST_F(AppendTicketTest, ResetStartsAgainAt1000) {
  // Only the weekly pair is back at its start; the four monthly tickets must stay counted.
  counters = RaffleCounters{0, 4, 1000, 1004};
  TicketRecord ticket = NewTicket(GameKind::WeeklyRaffle);
  NumberAndAppend(ticket, counters);
  EXPECT_EQ(ticket.raffleNumber, 1000);
  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(1, 4, 1001, 1004));
}

// Every kind rewrites the counters from memory.
TEST_F(AppendTicketTest, CountersFromMemory) {
  // What the file holds is not read back: the copy in memory is what counts.
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(9, 9, 1009, 1009));
  counters = RaffleCounters{3, 5, 1003, 1005};
  for (const GameKind kind : {GameKind::DailyPick3, GameKind::WeeklyPick3, GameKind::MonthlyPick3,
                              GameKind::WeeklySuperJackpot, GameKind::MonthlySuperJackpot}) {
    // The stale values are put back for each kind, otherwise the first kind's save would satisfy
    // the check for the other four.
    WriteFileBytes("GAMEDATA.DAT", CounterBytes(9, 9, 1009, 1009));
    TicketRecord ticket = NewTicket(kind, "123");
    NumberAndAppend(ticket, counters);
    EXPECT_EQ(ticket.raffleNumber, 0);
    EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), CounterBytes(3, 5, 1003, 1005)) << "kind " << int(kind);
  }
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT").size(), 5 * 57u);
}

TEST_F(AppendTicketTest, CreatesAMissingFile) {
  std::remove(InTestDirectory("TICKETS.DAT").c_str());
  TicketRecord ticket = NewTicket(GameKind::DailyPick3, "907");
  AppendTicket(ticket);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), TicketBytes(1, 0, "907"));
}

TEST_F(AppendTicketTest, AppendsOverAPartialRecord) {
  const std::vector<uint8_t> kept = TicketBytes(2, 0, "111");
  // The file is 57 + 20 bytes long; the new record must start at byte 57 and replace the 0xEE
  // tail.
  WriteFileBytes("TICKETS.DAT", Cat({kept, std::vector<uint8_t>(20, 0xEE)}));
  TicketRecord ticket = NewTicket(GameKind::WeeklySuperJackpot, "12345");
  AppendTicket(ticket);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({kept, TicketBytes(4, 0, "12345")}));
}

// A missing counters file ends the run before the ticket.
TEST_F(AppendTicketTest, NoCountersNoTicket) {
  std::remove(InTestDirectory("GAMEDATA.DAT").c_str());
  TicketRecord ticket = NewTicket(GameKind::DailyPick3, "123");
  // The save throws before the append is reached, so the ticket file stays empty, and the failed
  // save must not create a counters file.
  EXPECT_EQ(RunTimeErrorOf([&] { NumberAndAppend(ticket, counters); }).code, 2);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), std::vector<uint8_t>{});
  EXPECT_FALSE(PathExists("gamedata.dat") || PathExists("GAMEDATA.DAT"));
}

// Stops the run at every file operation in turn: the ticket never reaches the disk before
// its counters, and one stop falls exactly between the two writes.
TEST_F(AppendTicketTest, CountersBeforeTicket) {
  bool stoppedBetweenTheWrites = false;
  // Pass n fails the nth file operation; the loop ends at the first pass that runs out of
  // operations to fail.
  for (int step = 1;; ++step) {
    ASSERT_LT(step, 50) << "AppendTicket never finished";
    TemporaryDirectory run;
    FaultyDirectory faults;
    WriteFileBytes("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
    WriteFileBytes("TICKETS.DAT", {});
    RaffleCounters memory{0, 0, 1000, 1000};
    TicketRecord ticket = NewTicket(GameKind::WeeklyRaffle);

    // Armed only after the starting files are written, so that the setup does not use up steps.
    faults.failAfter(step);
    bool finished = true;
    try {
      NumberAndAppend(ticket, memory);
    } catch (const RunTimeError& error) {
      finished = false;
      EXPECT_EQ(error.code, 101);
    }
    // Disarmed before the files are read back, so the checks themselves cannot be hit.
    faults.failAfter(0);

    const bool countersWritten = ReadFileBytes("GAMEDATA.DAT") == CounterBytes(1, 0, 1001, 1000);
    const bool ticketWritten = ReadFileBytes("TICKETS.DAT") == TicketBytes(6, 1000, "");
    // Counters without a ticket are allowed; a ticket without its counters is not.
    if (ticketWritten) {
      EXPECT_TRUE(countersWritten) << "step " << step;
    }
    if (countersWritten && !ticketWritten) stoppedBetweenTheWrites = true;
    if (finished) {
      EXPECT_TRUE(countersWritten && ticketWritten);
      break;
    }
  }
  // Without this the order check could pass even if no stop ever fell between the two writes.
  EXPECT_TRUE(stoppedBetweenTheWrites);
}

}  // namespace
