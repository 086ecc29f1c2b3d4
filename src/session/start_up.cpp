#include "session/start_up.h"

#include <array>
#include <string>

#include "config/configure_games.h"
#include "data/door_log.h"
#include "data/lottery_files.h"
#include "data/lottery_records.h"
#include "data/record_file.h"
#include "door.h"
#include "draw/process_draws.h"
#include "platform/program_end.h"
#include "session/door_session.h"
#include "util/text.h"

namespace {

void CreateTicketsFileIfMissing() {
  if (FileExists(kTicketsFile)) return;
  RecordFile::Create(kTicketsFile, TicketRecord::kSize).close();
}

GameConfig LoadConfig() {
  RecordFile file = RecordFile::OpenForReading(kConfigFile, GameConfig::kSize);
  std::array<uint8_t, GameConfig::kSize> bytes;
  file.read(bytes);
  file.close();
  return decodeGameConfig(bytes);
}

// A first run starts both raffle periods at ticket number 1000.
RaffleCounters LoadOrCreateCounters() {
  std::array<uint8_t, RaffleCounters::kSize> bytes;
  if (FileExists(kCountersFile)) {
    RecordFile file = RecordFile::Open(kCountersFile, RaffleCounters::kSize);
    file.seek(0);
    file.read(bytes);
    file.close();
    return decodeRaffleCounters(bytes);
  }
  const RaffleCounters fresh{0, 0, 1000, 1000};
  CreateFileHolding(kCountersFile, encode(fresh));  // a part of the record would fail every later start
  return fresh;
}

}  // namespace

void StartUp(Door& door, std::string_view firstArgument) {
  door.config = GameConfig{};
  CreateTicketsFileIfMissing();
  if (FileExists(kConfigFile)) door.config = LoadConfig();

  const std::string mode = UpperText(firstArgument);
  if (mode == "/P") {
    LogEvent("draw start");
    const DrawTally tally = ProcessDraws(door);
    LogEvent("draw end: " + std::to_string(tally.purged) + " tickets purged, " + std::to_string(tally.evaluated()) +
             " tickets evaluated, " + std::to_string(tally.won()) + " winners");
    throw ProgramEnd{exit_code::kNormal, "draw done"};
  }

  door.counters = LoadOrCreateCounters();
  if (!FileExists(kConfigFile) && mode != "/C") {
    SendRemoteCallerBack(door);
    SetDoorLogMode("config");
  }
  if (!FileExists(kConfigFile) || mode == "/C") ConfigureGames(door);
  DoorSession(door);
}
