#pragma once
// One line appended to a log file shared by every node and host: whole or not at all.

#include <cstdint>
#include <string>
#include <string_view>

// How long an append waits for the lock of another writer before it writes anyway: the log
// never holds up a run.
inline constexpr int kLogLockPatienceMs = 1000;
// The byte every writer of the log locks: far past any end the file will reach, so the lock
// never covers a byte another lock means. Every version of the door must use this one.
inline constexpr int64_t kLogLockOffset = int64_t{1} << 62;

// Appends `line` (the file created when missing) under a lock of its own, a byte range far
// past any end the file will reach, so that lines of processes on other hosts sharing the
// directory neither mix nor overwrite each other; a lock not had within the patience is
// done without. A write cut short (a full disk) is taken back off the end. Never throws and
// is not counted by the file system's test hook. Empty when the line is written, else what
// failed ("No space left on device").
std::string AppendLogLine(std::string_view dosName, std::string_view line);
