#pragma once
// Writing a whole buffer to a descriptor that may take it in parts, be non-blocking (a BBS
// can hand over its socket that way) or be interrupted by a signal.

#include <cstdint>
#include <string_view>

// False when the descriptor refuses the bytes for good (EPIPE, EIO, a closed socket).
bool WriteAll(int fd, std::string_view bytes);

enum class WriteOutcome {
  kWritten,
  kRefused,  // EPIPE, EIO, a closed socket
  kStalled,  // no byte taken for `stallMs`
  kTimeUp,   // `giveUpAtMs` came while the bytes waited
};

// Writes the bytes, waiting while the descriptor is full, but no longer than `stallMs` without
// a byte going out and never past `giveUpAtMs` (monotonic milliseconds; -1: no such limit).
// The descriptor's own flags are left as they were: a socket is written with MSG_DONTWAIT,
// anything else non-blocking for the one call only. `bytes` loses what went out.
WriteOutcome WriteWithin(int fd, bool socket, std::string_view& bytes, int64_t stallMs, int64_t giveUpAtMs);
