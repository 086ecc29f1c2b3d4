#pragma once
// Writing a whole buffer to a descriptor that may take it in parts, be non-blocking (a BBS
// can hand over its socket that way) or be interrupted by a signal.

#include <string_view>

// False when the descriptor refuses the bytes for good (EPIPE, EIO, a closed socket).
bool WriteAll(int fd, std::string_view bytes);
