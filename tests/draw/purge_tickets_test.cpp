#include "draw/purge_tickets.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "fakes/faulty_directory.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace draw_test {
namespace {

class PurgeTest : public DrawRunTest {
 protected:
  void Purge() { PurgeTickets(fake.platform); }
  FaultyDirectory faults;
};

Ticket InState(uint8_t state, std::string owner) {
  Ticket ticket;
  ticket.owner = std::move(owner);
  ticket.state = state;
  ticket.kind = static_cast<uint8_t>(1 + state % 7);
  ticket.raffleNumber = 1000 + state;
  ticket.minutes = 10 * state;
  ticket.kbytes = -state;
  ticket.filler = static_cast<uint8_t>(0xA0 + state);  // kept records are copied byte for byte
  return ticket;
}

struct PurgeCase {
  const char* name;
  std::vector<Ticket> before;
  std::vector<Ticket> after;
};

class PurgeCases : public PurgeTest, public ::testing::WithParamInterface<PurgeCase> {};

// Only tickets in states 1, 2 and 4 are kept, in their order.
TEST_P(PurgeCases, KeepsStatesOneTwoFour) {
  WriteFileBytes("TICKETS.DAT", Tickets(GetParam().before));
  Purge();
  EXPECT_EQ(TicketsOnDisk(), Tickets(GetParam().after));
  EXPECT_FALSE(PathExists("TEMPDEL!.DAT"));
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Please wait...Deleting Old Tickets..."});
}

INSTANTIATE_TEST_SUITE_P(
    States, PurgeCases,
    ::testing::Values(
        PurgeCase{"Empty", {}, {}},
        PurgeCase{"OnlyReviewed", {InState(3, "a"), InState(5, "b"), InState(3, "c")}, {}},
        PurgeCase{"OutsideTheStates", {InState(0, "zero"), InState(1, "one"), InState(6, "six"), InState(255, "x")},
                  {InState(1, "one")}},
        PurgeCase{"Mixed",
                  {InState(1, "a"), InState(3, "b"), InState(2, "c"), InState(5, "d"), InState(4, "e"),
                   InState(0, "f"), InState(1, "g")},
                  {InState(1, "a"), InState(2, "c"), InState(4, "e"), InState(1, "g")}},
        PurgeCase{"OwnersBeyondAscii",
                  {InState(1, "J\x94rg M\x81ller"), InState(5, "J\x94rg M\x81ller"), InState(4, "\xff\xfe\x80")},
                  {InState(1, "J\x94rg M\x81ller"), InState(4, "\xff\xfe\x80")}},
        PurgeCase{"NothingToDrop", {InState(4, "a"), InState(2, "b"), InState(1, "c")},
                  {InState(4, "a"), InState(2, "b"), InState(1, "c")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurgeTest, AnEmptyFileStaysZeroBytes) {
  WriteFileBytes("TICKETS.DAT", {});
  Purge();
  ASSERT_TRUE(PathExists("TICKETS.DAT"));
  EXPECT_TRUE(TicketsOnDisk().empty());
}

TEST_F(PurgeTest, PartialRecordNotCopied) {
  Bytes bytes = Tickets({InState(1, "a"), InState(2, "b")});
  bytes.insert(bytes.end(), 56, 0x01);
  WriteFileBytes("TICKETS.DAT", bytes);
  Purge();
  EXPECT_EQ(TicketsOnDisk(), Tickets({InState(1, "a"), InState(2, "b")}));
}

// A stale scratch file is overwritten, not appended to.
TEST_F(PurgeTest, StaleScratchIsOverwritten) {
  WriteFileBytes("TEMPDEL!.DAT", Tickets({InState(1, "stale"), InState(2, "stale")}));
  WriteFileBytes("TICKETS.DAT", Tickets({InState(3, "a"), InState(4, "b")}));
  Purge();
  EXPECT_EQ(TicketsOnDisk(), Tickets({InState(4, "b")}));
  EXPECT_FALSE(PathExists("TEMPDEL!.DAT"));
}

// Many blocks' worth of tickets, with the kept ones scattered across block boundaries.
std::vector<Ticket> ManyTickets(std::size_t count) {
  std::vector<Ticket> tickets;
  for (std::size_t i = 0; i < count; ++i) tickets.push_back(InState(static_cast<uint8_t>(i * 7 % 6), std::to_string(i)));
  return tickets;
}

std::vector<Ticket> Kept(const std::vector<Ticket>& tickets) {
  std::vector<Ticket> kept;
  for (const Ticket& t : tickets)
    if (t.state == 1 || t.state == 2 || t.state == 4) kept.push_back(t);
  return kept;
}

// A large file keeps every live ticket, in order.
TEST_F(PurgeTest, LargeFileKeepsOrder) {
  const auto tickets = ManyTickets(10000);
  WriteFileBytes("TICKETS.DAT", Tickets(tickets));
  Purge();
  EXPECT_EQ(TicketsOnDisk(), Tickets(Kept(tickets)));
}

// The file is read in blocks of 4,096 tickets, two buffers in turn, one written while the
// next is read: blocks with nothing to keep, between and after kept ones, leave the kept
// tickets whole and in order.
TEST_F(PurgeTest, BlocksWithNothingKeptBetweenKeptOnes) {
  std::vector<Ticket> tickets = ManyTickets(4096);
  for (int i = 0; i < 4096 * 2 + 100; ++i) tickets.push_back(InState(3, "gone " + std::to_string(i)));
  const std::vector<Ticket> later = ManyTickets(5000);
  tickets.insert(tickets.end(), later.begin(), later.end());
  for (int i = 0; i < 4096; ++i) tickets.push_back(InState(5, "gone too " + std::to_string(i)));
  WriteFileBytes("TICKETS.DAT", Tickets(tickets));
  Purge();
  EXPECT_EQ(TicketsOnDisk(), Tickets(Kept(tickets)));
}

// A crash at any file operation of the purge (or of a stale scratch file's cleanup) leaves
// one whole TICKETS.DAT: the old one or the purged one, never a part, never none.
TEST_F(PurgeTest, CrashLeavesOldOrNewWhole) {
  const auto tickets = ManyTickets(9000);
  const Bytes before = Tickets(tickets);
  const Bytes after = Tickets(Kept(tickets));
  int crashes = 0;
  for (int step = 1;; ++step) {
    ASSERT_LT(step, 1000) << "the purge never completed";
    WriteFileBytes("TICKETS.DAT", before);
    faults.failAfter(step);
    bool crashed = false;
    try {
      Purge();
    } catch (const RunTimeError&) {
      crashed = true;
    }
    faults.failAfter(0);
    const Bytes onDisk = TicketsOnDisk();
    if (!crashed) {
      EXPECT_EQ(onDisk, after);
      EXPECT_FALSE(PathExists("TEMPDEL!.DAT"));
      break;
    }
    ++crashes;
    EXPECT_TRUE(onDisk == before || onDisk == after) << "crash at file operation " << step << " left "
                                                     << onDisk.size() << " bytes";
    // The next night's purge recovers from whatever the crash left behind.
    Purge();
    EXPECT_EQ(TicketsOnDisk(), after) << "after the crash at file operation " << step;
  }
  EXPECT_GT(crashes, 3);
}

TEST_F(PurgeTest, MissingFileIsRunTimeError) {
  try {
    Purge();
    FAIL() << "the purge went on without TICKETS.DAT";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, 2);
  }
}

}  // namespace
}  // namespace draw_test
