/*
 * Loads and saves the game configuration as a single fixed-size record, opening and closing the
 * file within each call and converting between bytes and fields.
 */
#include "data/config_store.h"

#include <array>
#include <cstdint>

#include "data/door_files.h"
#include "data/record_file.h"

GameConfig LoadConfig() {
  RecordFile file = RecordFile::OpenForReading(kConfigFile, GameConfig::kSize);
  std::array<uint8_t, GameConfig::kSize> bytes;
  file.read(bytes);
  file.close();
  return DecodeGameConfig(bytes);
}

void SaveConfig(const GameConfig& config) {
  RecordFile file = RecordFile::Create(kConfigFile, GameConfig::kSize);
  file.write(Encode(config));
  file.close();
}
