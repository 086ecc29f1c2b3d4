#pragma once
// The BBS's drop file: DORINFO (DORINFO1.DEF and its node-numbered kin), DOOR32.SYS or
// DOOR.SYS, told apart by the file's name. Each format has its own reader; all of them
// fill the same DropFile.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kDropFile = "DORINFO1.DEF";

struct DropFile {
  uint8_t commPort = 0;    // 0: a local session
  std::string callerName;  // at most 35 characters
  bool ansi = false;
  int32_t securityLevel = 0;
  int16_t minutesLeft = 0;
  int32_t node = 0;  // the node the file names (DOOR32.SYS only); 0: none
  // DOOR32.SYS: the comm type as written (0 local, 1 serial, 2 telnet; -1 for the other
  // formats) and the handle of line 2, a socket descriptor for telnet (-1: none).
  int32_t commType = -1;
  int32_t handle = -1;
  // A file the BBS failed to write whole: the first line the door reads that it lacks, and
  // what that line holds (0: nothing lacking; DORINFO files are never short).
  int lackedLine = 0;
  const char* lackedField = "";
};

enum class DropFileFormat { kDorinfo, kDoor32, kDoorSys };

// By the file's own name, ignoring case: DOOR32.SYS, DOOR.SYS, anything else DORINFO.
DropFileFormat DropFileFormatOf(std::string_view path);

// True when the drop file (a DOS name in the door directory, or a path) is there.
bool DropFilePresent(std::string_view path);

// Reads the drop file, which must exist; a number field that is not a number is run-time
// error 106.
DropFile ReadDropFile(std::string_view path = kDropFile);

// The readers of each format.
DropFile ReadDorinfo(std::string_view path);
DropFile ReadDoor32(std::string_view path);
DropFile ReadDoorSys(std::string_view path);
