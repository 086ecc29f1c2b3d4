#pragma once
// How a run ends from deep inside: main() turns these into the process exit code.

#include <string>

// A deliberate end of the program (caller quit, carrier lost, time limit, refusal, dialog done).
struct ProgramEnd {
  int code;
  const char* reason = nullptr;  // for the door log: "carrier lost", "time limit", ...; null: the code says it
};

// A failed file operation or a bad drop-file number, with its DOS run-time error number:
// 2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 100 read error, 101 write error, 106 invalid number.
struct RunTimeError {
  int code;
  std::string detail;  // "DEPOSIT.DAT: No such file or directory"
};

namespace exit_code {
inline constexpr int kNormal = 0;
inline constexpr int kNoFossilDriver = 1;
inline constexpr int kCarrierLost = 5;
inline constexpr int kTimeLimit = 10;
inline constexpr int kCtrlBreak = 255;
inline constexpr int kLockTimeout = 75;  // another node held the lottery files for a minute
}  // namespace exit_code

namespace dos_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadError = 100;
inline constexpr int kWriteError = 101;
inline constexpr int kInvalidNumber = 106;
}  // namespace dos_error
