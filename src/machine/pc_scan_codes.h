#pragma once
// The keys as a DOS console delivers them: a plain key as its character code, an extended
// key as a 0 and then its scan code.

#include <cstdint>
#include <optional>

namespace key_code {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kDelete = 127;  // what many terminals send for Backspace
}  // namespace key_code

namespace scan_code {
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPageUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPageDown = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kAltH = 0x23;
inline constexpr uint8_t kAltC = 0x2E;
}  // namespace scan_code

// Alt with a letter (either case) or a digit.
std::optional<uint8_t> AltScanCode(char32_t key);
// F1..F12 plain, with Shift, Ctrl or Alt (n is 1..12).
uint8_t FunctionKeyScanCode(int n, bool shift, bool ctrl, bool alt);
