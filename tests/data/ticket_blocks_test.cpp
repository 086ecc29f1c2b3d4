// The block scan shared by the draw and the review: where it starts, where a visit stops
// it, and what a file cut short behind its back does to each.

#include "data/ticket_blocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/run_time_error_of.h"

namespace {

constexpr std::size_t kRecords = 7;
constexpr std::size_t kBlock = 3;  // records a block: the file is read as 3 + 3 + 1

// Record n starts with the byte n, so a visit can tell which records it was given; a
// partial record trails the whole ones.
void WriteTickets() {
  std::vector<uint8_t> bytes(kRecords * TicketRecord::kSize + 20, 0xEE);
  for (std::size_t n = 0; n < kRecords; ++n) bytes[n * TicketRecord::kSize] = static_cast<uint8_t>(n);
  WriteFileBytes(kTicketsFile, bytes);
}

struct ScanCase {
  const char* what;
  int64_t from;
  int blocksBeforeStop;  // -1: the visit never stops the scan
  std::vector<std::pair<int64_t, std::size_t>> blocks;
};

class TicketBlocks : public testing::TestWithParam<ScanCase> {};

TEST_P(TicketBlocks, VisitsTheWholeRecordsFromWhereItStarts) {
  const ScanCase& c = GetParam();
  TemporaryDirectory directory;
  WriteTickets();
  RecordFile tickets = RecordFile::Open(kTicketsFile, TicketRecord::kSize);
  std::vector<uint8_t> buffer(kBlock * TicketRecord::kSize);
  std::vector<std::pair<int64_t, std::size_t>> visited;
  const auto visit = [&](int64_t first, std::size_t records) {
    for (std::size_t i = 0; i < records; ++i) EXPECT_EQ(buffer[i * TicketRecord::kSize], first + int64_t(i));
    visited.emplace_back(first, records);
    return c.blocksBeforeStop < 0 || int(visited.size()) < c.blocksBeforeStop;
  };
  EXPECT_EQ(ForEachTicketBlock(tickets, buffer, visit, c.from), int64_t{kRecords});
  EXPECT_EQ(visited, c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TicketBlocks,
    testing::Values(ScanCase{"WholeFile", 0, -1, {{0, 3}, {3, 3}, {6, 1}}},
                    ScanCase{"FromInsideABlock", 4, -1, {{4, 3}}},
                    ScanCase{"FromTheLastRecord", 6, -1, {{6, 1}}},
                    ScanCase{"FromTheEnd", 7, -1, {}},
                    ScanCase{"StoppedByTheFirstBlock", 0, 1, {{0, 3}}},
                    ScanCase{"StoppedByTheSecondBlock", 2, 2, {{2, 3}, {5, 2}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.what); });

// Another program cuts the file short while it is scanned: the draw's scan fails with a
// read error, the review's ends where the file now ends.
TEST(TicketBlocksCutShort, FailsOrEndsAsAsked) {
  for (const ShortTickets whenShort : {ShortTickets::kFail, ShortTickets::kEnd}) {
    TemporaryDirectory directory;
    WriteTickets();
    RecordFile tickets = RecordFile::Open(kTicketsFile, TicketRecord::kSize);
    std::vector<uint8_t> buffer(kBlock * TicketRecord::kSize);
    int visits = 0;
    const auto cutAfterFirst = [&](int64_t, std::size_t) {
      ++visits;
      std::filesystem::resize_file(InTestDirectory(kTicketsFile), kBlock * TicketRecord::kSize);
    };
    const auto scan = [&] { ForEachTicketBlock(tickets, buffer, cutAfterFirst, 0, whenShort); };
    if (whenShort == ShortTickets::kFail) {
      EXPECT_EQ(RunTimeErrorOf(scan).code, dos_error::kReadError);
    } else {
      scan();
    }
    EXPECT_EQ(visits, 1);
  }
}

}  // namespace
