#pragma once
// DORINFO1.DEF, the BBS's drop file.

#include <cstdint>
#include <string>

inline constexpr const char* kDropFile = "DORINFO1.DEF";

struct DropFile {
  uint8_t commPort = 0;
  std::string callerName;
  int32_t graphics = 0;
  int32_t securityLevel = 0;
  int16_t minutesLeft = 0;
};

// Reads the drop file (which must exist); a number field that is not a number is run-time
// error 106.
DropFile ReadDropFile();
