/*
 * Checks the byte layout of the night record and its trip through the file. One settled night
 * exists twice, as a filled-in structure and as bytes assembled by hand, and the tests compare the
 * encoder and decoder against those bytes, so a mistake made the same way in both still shows.
 * Damaged variants are cut from the same bytes. A field added to the record has to be added to
 * both forms.
 */
#include "draw/night_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/record_bytes.h"
#include "machine/program_end.h"

namespace {

Bytes Le16(int value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }
Bytes Le64(int64_t value) {
  Bytes bytes;
  // The cast to unsigned makes the shift well defined for negative values too; the lowest byte
  // goes first.
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
  return bytes;
}
// One length byte, then only the characters with no padding, so "Ann" takes 4 bytes. The length
// must fit in 8 bits.
Bytes Name(const std::string& name) {
  Bytes bytes{static_cast<uint8_t>(name.size())};
  bytes.insert(bytes.end(), name.begin(), name.end());
  return bytes;
}

// A settled night: Thursday 7 March 1996, 23:59:58.07, two Pick 3 winners and a raffle pot.
NightRecord Settled() {
  NightRecord record;
  record.phase = NightPhase::kSettled;
  record.night = DateTime{1996, 3, 7, 4, 23, 59, 58, 7};
  record.counters = RaffleCounters{3, 2, 1003, 1002};
  record.drawn = WinningNumbers{1001, 0, {"123", "456", "789", "13579", "24680"}};
  record.winnersLogLength = 0x1234;
  // Eight different bytes, so a swapped order or a truncated value cannot pass; on disk they run
  // 08 07 down to 01.
  record.settledTickets = 0x0102030405060708;
  record.ticketsDrawn = 12;
  record.tally.purged = 9;
  record.tally.game(GameKind::DailyPick3).evaluated = 5;
  record.tally.game(GameKind::DailyPick3).won = 2;
  record.tally.game(GameKind::DailyPick3).winners = {"Ann", "J\x81rgen"};
  GameTally& raffle = record.tally.game(GameKind::WeeklyRaffle);
  raffle.evaluated = 3;
  raffle.won = 1;
  raffle.winners = {"Rafe"};
  // Negative to prove the sign survives: -2 is stored as FE FF FF FF.
  raffle.potMinutes = -2;
  raffle.potKbytes = 300;
  return record;
}

// The name count is written even when it is zero, so a game without winners still ends in a 0
// byte.
Bytes GameBytes(int64_t evaluated, int64_t won, int32_t minutes, int32_t kbytes, std::vector<std::string> names) {
  Bytes bytes = Cat({Le64(evaluated), Le64(won), Le32(minutes), Le32(kbytes), {static_cast<uint8_t>(names.size())}});
  for (const std::string& name : names) Append(bytes, Name(name));
  return bytes;
}

Bytes SettledBytes() {
  return Cat({{'Z', 'G', 'N', '1', 2}, Le16(1996), {3, 7, 4, 23, 59, 58, 7}, CounterBytes(3, 2, 1003, 1002),
              Le32(1001), Le32(0), Counted(5, "123"), Counted(5, "456"), Counted(5, "789"), Counted(5, "13579"),
              Counted(5, "24680"), Le64(0x1234), Le64(0x0102030405060708), Le64(12), Le64(9),
              GameBytes(5, 2, 0, 0, {"Ann", "J\x81rgen"}), GameBytes(0, 0, 0, 0, {}), GameBytes(0, 0, 0, 0, {}),
              GameBytes(0, 0, 0, 0, {}), GameBytes(0, 0, 0, 0, {}), GameBytes(3, 1, -2, 300, {"Rafe"}),
              GameBytes(0, 0, 0, 0, {})});
}

TEST(NightRecordCodec, EncodesFieldByField) { EXPECT_EQ(EncodeNight(Settled()), SettledBytes()); }

TEST(NightRecordCodec, DecodesWhatItEncodes) {
  const std::optional<NightRecord> decoded = DecodeNight(SettledBytes());
  // Stops the test here, because the lines below dereference the optional.
  ASSERT_TRUE(decoded);
  EXPECT_EQ(EncodeNight(*decoded), SettledBytes());
  EXPECT_EQ(decoded->drawn, Settled().drawn);
  EXPECT_EQ(decoded->tally.game(GameKind::DailyPick3).winners, (std::vector<std::string>{"Ann", "J\x81rgen"}));
  EXPECT_EQ(decoded->night.hundredths, 7);
}

struct DamagedCase {
  const char* name;
  Bytes bytes;
};

class DamagedNight : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedNight, IsNoRecord) { EXPECT_FALSE(DecodeNight(GetParam().bytes)); }

// Changes one byte and keeps the length, so only that value can cause the refusal. The offset must
// lie inside the record.
Bytes With(std::size_t offset, uint8_t value) {
  Bytes bytes = SettledBytes();
  bytes[offset] = value;
  return bytes;
}

// The byte lost is the last game's winner count.
Bytes CutShort() {
  Bytes bytes = SettledBytes();
  bytes.pop_back();
  return bytes;
}

// Offset 38 is the length byte of the first digits: 5 for magic and phase, 9 for the date and
// time, 16 for the counters, 8 for the two raffle numbers. A length of 6 overruns the 5-character
// field.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DamagedNight,
    ::testing::Values(DamagedCase{"Empty", {}}, DamagedCase{"OtherMagic", With(3, '2')},
                      DamagedCase{"PhaseZero", With(4, 0)}, DamagedCase{"PhaseFive", With(4, 5)},
                      DamagedCase{"DigitsPastTheirField", With(38, 6)},
                      DamagedCase{"CutShort", CutShort()},
                      DamagedCase{"TrailingByte", Cat({SettledBytes(), {0}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Saved whole under its name, no scratch file left; a record that is not one is an error.
TEST(NightRecordFile, SavedWholeAndLoaded) {
  TemporaryDirectory directory;
  // With no file there is simply no record; only a file with bad content throws, as checked below.
  EXPECT_FALSE(LoadNight());
  SaveNight(Settled());
  EXPECT_EQ(ReadFileBytes("NIGHT.DAT"), SettledBytes());
  EXPECT_FALSE(PathExists("NIGHT!.TMP"));
  ASSERT_TRUE(LoadNight());
  EXPECT_EQ(EncodeNight(*LoadNight()), SettledBytes());
  WriteFileBytes("NIGHT.DAT", With(0, 'X'));
  try {
    LoadNight();
    FAIL() << "a damaged record was taken";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, 100);
    EXPECT_EQ(error.detail, "NIGHT.DAT: not a night record");
  }
}

}  // namespace
