// The draw run's report and ticket file, byte for byte as recorded from an earlier build:
// a node of every kind and state, with owner names that hold the awkward bytes (controls,
// NULs, code page 437 glyphs, trailing blanks, lines that wrap or end exactly at column 80),
// drawn with scripted numbers. Whatever makes the run faster must not change a byte here.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/local_today.h"
#include "fakes/record_bytes.h"

namespace {

// Weekly Pick 3, monthly JackPOT and both raffles tonight; monthly Pick 3 and weekly
// JackPOT another day. Prices only matter to the raffle pots.
Bytes ConfigBytes(const Today& today) {
  const auto tonight = static_cast<uint8_t>(today.weekday);
  const auto tomorrow = static_cast<uint8_t>((today.weekday + 1) % 7);
  const auto thisDate = static_cast<uint8_t>(today.day);
  const auto otherDate = static_cast<uint8_t>(today.day % 28 + 1);
  Bytes config{tonight, otherDate, tomorrow, thisDate, tonight, thisDate};
  for (int kind = 1; kind <= 7; ++kind) Append(config, PriceBytes(kind, 10 * kind, 100 + kind, 1000 + kind));
  return config;
}

struct Shape {
  uint8_t state;
  uint8_t kind;
  int32_t raffleNumber;
  std::string numbers;
};

// Drawn below: weekly raffle 1001, monthly raffle 1000, digits 123 456 789 13579 24680.
const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {1, 1, 0, "123"},   {1, 1, 0, "321"},    {1, 1, 0, " 123 "}, {1, 2, 0, "456"},  {1, 2, 0, "465"},
      {1, 3, 0, "789"},   {1, 4, 0, "13579"},  {1, 5, 0, "24680"}, {1, 5, 0, "2468"}, {1, 6, 1001, ""},
      {1, 6, 1000, ""},   {1, 7, 1000, ""},    {1, 7, 1001, ""},   {2, 1, 0, "555"},  {4, 6, 1000, ""},
      {3, 1, 0, "111"},   {5, 7, 1000, ""},    {0, 1, 0, "123"},   {1, 0, 0, ""},     {1, 8, 0, "77"},
      {1, 1, 0, "\xdb\x04\x7f"}, {1, 255, 0, ""}, {6, 1, 0, "123"},
  };
  return shapes;
}

constexpr char kClampedName[] = "<clamped>";

// Coprime with the shapes, so every name meets every shape.
const std::vector<std::string>& Names() {
  using namespace std::string_literals;
  static const std::vector<std::string> names = {
      "Ann",
      "J\x81rgen M\x94ller",
      "\x01\x02 Smiley \x03\x04\x05\x06",
      "Tab\there",
      "Nul\0in\0name"s,
      "Trailing   ",
      "   Leading",
      "Over\rwrite",
      "Line\nFeed",
      "Back\b\bspace",
      "Bell\a\aring",
      "House\x7f and \xff nbsp",
      "\xc9\xcd\xcd\xbb Box \xb0\xb1\xb2\xdb",
      "Maximilian Alexander Fitzgerald III",  // 35: the longest lines wrap
      "Twenty-six characters long",          // weekly JackPOT, not today: exactly 80 columns
      "",
      "     ",
      "Space at the end of row eighty ",
      kClampedName,  // a length byte of 200 over 35 bytes of text
  };
  return names;
}

Bytes TicketsFixture() {
  const std::vector<Shape>& shapes = Shapes();
  const std::vector<std::string>& names = Names();
  Bytes tickets;
  for (std::size_t i = 0; i < shapes.size() * names.size(); ++i) {
    const Shape& shape = shapes[i % shapes.size()];
    const std::string& name = names[i % names.size()];
    if (name == kClampedName) {
      Bytes record = TicketBytes("Length byte past the field's end...", shape.state, shape.kind, shape.raffleNumber,
                                 shape.kind, 10 * shape.kind, shape.numbers);
      record[0] = 200;
      Append(tickets, record);
    } else {
      Append(tickets, TicketBytes(name, shape.state, shape.kind, shape.raffleNumber, shape.kind, 10 * shape.kind,
                                  shape.numbers));
    }
  }
  return tickets;
}

std::string ReadGolden(const std::string& name) {
  std::ifstream in(std::string(ZGAME_SOURCE_DIR) + "/tests/e2e/golden/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A mismatch leaves the new bytes beside the test binary's working directory, for a diff.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string golden = ReadGolden(name);
  if (actual == golden) return;
  const std::string saved = name + ".actual";
  std::ofstream(saved, std::ios::binary) << actual;
  ADD_FAILURE() << name << " differs from the recorded bytes (" << golden.size() << " recorded, " << actual.size()
                << " now); the new bytes are in " << saved;
}

// The report and the ticket file are the recorded bytes.
TEST(DrawRunGolden, MatchesTheRecordedBytes) {
  NodeDirectory node;
  const Today today = LocalToday();
  node.write("ZGAME.CFG", ConfigBytes(today));
  node.write("GAMEDATA.DAT", CounterBytes(3, 2, 1003, 1002));
  node.write("TICKETS.DAT", TicketsFixture());

  setenv("ZGAME_TEST_RANDOM", "1 0 1 2 3 4 5 6 7 8 9 1 3 5 7 9 2 4 6 8 0", 1);
  const RunResult result = RunBinary(ZGAME_SCRIPTED_RANDOM_BINARY, node.path(), {"/P"});
  unsetenv("ZGAME_TEST_RANDOM");
  if (!(LocalToday() == today)) GTEST_SKIP() << "the date changed during the run";

  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  ExpectGolden("draw_run_console.txt", result.output);
  ExpectGolden("draw_run_TICKETS.DAT", node.read("TICKETS.DAT"));
  EXPECT_EQ(node.readBytes("GAMEDATA.DAT"), CounterBytes(0, 0, 1000, 1000));
}

}  // namespace
