/*
 * Works out the scan codes of Alt and function keys. Letters are found by their place in a
 * keyboard row, because the codes run along the rows and not through the alphabet; digits and
 * function keys are offsets from the first code of their block.
 */
#include "machine/pc_scan_codes.h"

namespace {
// The letters' keys in scan code order, row by row of the PC keyboard.
constexpr const char* kTopRow = "QWERTYUIOP";     // 10h..19h
constexpr const char* kHomeRow = "ASDFGHJKL";     // 1Eh..26h
constexpr const char* kBottomRow = "ZXCVBNM";     // 2Ch..32h

// The index in the row is added to the row's first code: D, at index 2 from 1Eh, gives 20h. No
// match lets the caller try the next row.
std::optional<uint8_t> InRow(const char* row, uint8_t first, char letter) {
  for (int i = 0; row[i] != '\0'; ++i) {
    if (row[i] == letter) return static_cast<uint8_t>(first + i);
  }
  return std::nullopt;
}
}  // namespace

std::optional<uint8_t> AltScanCode(char32_t key) {
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if (key >= 'A' && key <= 'Z') {
    const char letter = static_cast<char>(key);
    if (auto code = InRow(kTopRow, 0x10, letter)) return code;
    if (auto code = InRow(kHomeRow, 0x1E, letter)) return code;
    return InRow(kBottomRow, 0x2C, letter);
  }
  // Alt-9 gives 80h; 0 comes after 9 in this order, so it takes 81h.
  if (key >= '1' && key <= '9') return static_cast<uint8_t>(0x78 + (key - '1'));
  if (key == '0') return uint8_t{0x81};
  return std::nullopt;
}

uint8_t FunctionKeyScanCode(int n, bool shift, bool ctrl, bool alt) {
  if (n <= 10) {
    const int offset = n - 1;
    // Alt wins over Ctrl, and Ctrl over Shift, when several are held: Ctrl-Alt-F3 gives 6Ah.
    if (alt) return static_cast<uint8_t>(0x68 + offset);
    if (ctrl) return static_cast<uint8_t>(0x5E + offset);
    if (shift) return static_cast<uint8_t>(0x54 + offset);
    return static_cast<uint8_t>(0x3B + offset);
  }
  // These two keys have blocks of their own, two codes for each modifier: Shift-F12 gives 88h.
  const int offset = n - 11;  // F11, F12
  if (alt) return static_cast<uint8_t>(0x8B + offset);
  if (ctrl) return static_cast<uint8_t>(0x89 + offset);
  if (shift) return static_cast<uint8_t>(0x87 + offset);
  return static_cast<uint8_t>(0x85 + offset);
}
