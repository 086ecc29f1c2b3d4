#pragma once
// DORINFO1.DEF, the BBS's drop file.

#include <cstdint>
#include <string>

inline constexpr const char* kDropFile = "DORINFO1.DEF";

struct DropFile {
  uint8_t commPort = 0;    // 0: a local session
  std::string callerName;  // at most 35 characters
  int32_t graphics = 0;    // 0: plain text
  int32_t securityLevel = 0;
  int16_t minutesLeft = 0;
};

// Reads the drop file (which must exist); a number field that is not a number is run-time
// error 106. Lines may end in CR LF or in LF alone.
DropFile ReadDropFile();
