/*
 * Turns a night's record into bytes and back, and keeps those bytes on disk as the state a later
 * run resumes from. Saving encodes the whole record in memory, writes it to a scratch file and
 * renames that over the old one; loading reads the file whole and decodes it. Encoder and decoder
 * walk the same fields in the same order with no tags between them, so a change to one needs the
 * same change to the other. The decoder judges the bytes once, at its end.
 */
#include "draw/night_record.h"

#include <string_view>

#include "data/lottery_records.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "util/text.h"

namespace {

constexpr std::string_view kMagic = "ZGN1";
// With its length byte each text takes 6 bytes, so the five of them fill offsets 38 to 67; another
// capacity would move every field after them.
constexpr std::size_t kDigitsCapacity = 5;

class Writer {
 public:
  void byte(uint8_t value) { bytes_.push_back(value); }
  // Low byte first: 1000 in 4 bytes is E8 03 00 00. Signed values come in cast to unsigned, so -1
  // is written as all FF bytes and the reader's cast back gives -1 again.
  void le(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  // Takes capacity + 1 bytes whatever the text's length: a longer text is cut, a shorter one
  // padded with zeros.
  void text(std::string_view text, std::size_t capacity) {
    const std::size_t length = std::min(text.size(), capacity);
    byte(static_cast<uint8_t>(length));
    for (std::size_t i = 0; i < capacity; ++i) byte(i < length ? static_cast<uint8_t>(text[i]) : 0);
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads past the end make the reader bad instead of throwing; the decode checks once.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Past the end it gives 0, so a length or count read there is 0 and the loops of the decode stay
  // short on a truncated file.
  uint8_t byte() {
    if (at_ >= bytes_.size()) {
      bad_ = true;
      return 0;
    }
    return bytes_[at_++];
  }
  uint64_t le(int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(byte()) << (8 * i);
    return value;
  }
  int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(le(4))); }
  int64_t i64() { return static_cast<int64_t>(le(8)); }
  // Consumes the full capacity even when the length byte is too large, so the position stays in
  // step with the writer.
  std::string text(std::size_t capacity) {
    const std::size_t length = byte();
    if (length > capacity) bad_ = true;
    std::string text;
    for (std::size_t i = 0; i < capacity; ++i) {
      const auto ch = static_cast<char>(byte());
      if (i < length) text += ch;
    }
    return text;
  }
  // Bytes left over fail as surely as missing ones.
  bool whole() const { return !bad_ && at_ == bytes_.size(); }
  void fail() { bad_ = true; }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

std::span<const uint8_t> AsBytes(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

std::vector<uint8_t> EncodeNight(const NightRecord& record) {
  Writer out;
  for (const char ch : kMagic) out.byte(static_cast<uint8_t>(ch));
  out.byte(static_cast<uint8_t>(record.phase));
  const DateTime& night = record.night;
  out.le(static_cast<uint16_t>(night.year), 2);
  for (const int part : {night.month, night.day, night.weekday, night.hour, night.minute, night.second, night.hundredths})
    out.byte(static_cast<uint8_t>(part));
  for (const uint8_t byte : Encode(record.counters)) out.byte(byte);
  out.le(static_cast<uint32_t>(record.drawn.weeklyRaffle), 4);
  out.le(static_cast<uint32_t>(record.drawn.monthlyRaffle), 4);
  for (const std::string& digits : record.drawn.digits) out.text(digits, kDigitsCapacity);
  out.le(static_cast<uint64_t>(record.winnersLogLength), 8);
  out.le(record.settledTickets, 8);
  out.le(static_cast<uint64_t>(record.ticketsDrawn), 8);
  out.le(static_cast<uint64_t>(record.tally.purged), 8);
  for (uint8_t number = 1; number <= 7; ++number) {
    const GameTally& game = record.tally.game(static_cast<GameKind>(number));
    out.le(static_cast<uint64_t>(game.evaluated), 8);
    out.le(static_cast<uint64_t>(game.won), 8);
    out.le(static_cast<uint32_t>(game.potMinutes), 4);
    out.le(static_cast<uint32_t>(game.potKbytes), 4);
    // One byte holds the count, so the cap on stored names must stay at 255 or below.
    out.byte(static_cast<uint8_t>(game.winners.size()));  // at most DrawTally::kWinnersNamed
    for (const std::string& name : game.winners) {
      out.byte(static_cast<uint8_t>(name.size()));  // an owner, at most 35 bytes
      for (const char ch : name) out.byte(static_cast<uint8_t>(ch));
    }
  }
  return out.take();
}

std::optional<NightRecord> DecodeNight(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  for (const char ch : kMagic)
    if (in.byte() != static_cast<uint8_t>(ch)) in.fail();
  NightRecord record;
  const uint8_t phase = in.byte();
  // The cast below would accept any byte; a phase outside the enum fails the record here instead.
  if (phase < 1 || phase > 4) in.fail();
  record.phase = static_cast<NightPhase>(phase);
  DateTime& night = record.night;
  night.year = static_cast<int>(in.le(2));
  for (int* part : {&night.month, &night.day, &night.weekday, &night.hour, &night.minute, &night.second, &night.hundredths})
    *part = in.byte();
  std::array<uint8_t, RaffleCounters::kSize> counters{};
  for (uint8_t& byte : counters) byte = in.byte();
  record.counters = DecodeRaffleCounters(counters);
  record.drawn.weeklyRaffle = in.i32();
  record.drawn.monthlyRaffle = in.i32();
  for (std::string& digits : record.drawn.digits) digits = in.text(kDigitsCapacity);
  record.winnersLogLength = in.i64();
  record.settledTickets = in.le(8);
  record.ticketsDrawn = in.i64();
  record.tally.purged = in.i64();
  for (uint8_t number = 1; number <= 7; ++number) {
    GameTally& game = record.tally.game(static_cast<GameKind>(number));
    game.evaluated = in.i64();
    game.won = in.i64();
    game.potMinutes = in.i32();
    game.potKbytes = in.i32();
    const uint8_t names = in.byte();
    for (uint8_t i = 0; i < names; ++i) {
      const uint8_t length = in.byte();
      std::string name;
      for (uint8_t j = 0; j < length; ++j) name += static_cast<char>(in.byte());
      game.winners.push_back(std::move(name));
    }
  }
  // Nothing read above counts until this passes. Without winners the length must be 100 + 7 * 25 =
  // 275 bytes.
  if (!in.whole()) return std::nullopt;
  return record;
}

bool SameDate(const DateTime& a, const DateTime& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

std::optional<NightRecord> LoadNight() {
  if (!FileExists(kNightFile)) return std::nullopt;
  DosFile file(kNightFile, DosFile::Mode::kReadOnly);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(file.size()));
  // A read that came up short leaves fewer bytes, which the decode then refuses.
  bytes.resize(file.readAt(0, bytes));
  file.close();
  std::optional<NightRecord> record = DecodeNight(bytes);
  // Returning nothing here would look like a missing file, and the caller would go on to draw a
  // new night.
  if (!record) throw RunTimeError{dos_error::kReadError, std::string(kNightFile) + ": not a night record"};
  return record;
}

void SaveNight(const NightRecord& record) {
  const std::vector<uint8_t> bytes = EncodeNight(record);
  try {
    DosFile scratch(kNightScratchFile, DosFile::Mode::kCreateNew);
    scratch.append(0, AsBytes(bytes));
    scratch.takeOwnerAndModeOf(kNightFile);  // as the sysop set it; only the draw reads it
    // The bytes must be on disk before the rename gives them the real name; otherwise a crash
    // could leave that name on an incomplete record.
    scratch.sync();
    scratch.close();
    RenameFile(kNightScratchFile, kNightFile);
  } catch (const RunTimeError&) {
    // The error goes on to the caller, so the step that relies on this phase being saved does not
    // start.
    RemoveScratchFile(kNightScratchFile);
    throw;
  }
}
