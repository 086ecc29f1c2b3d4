#pragma once
// A screen cell's colour byte as a PC text adapter holds it: bits 0-2 the foreground colour,
// bit 3 bright, bits 4-6 the background colour, bit 7 blink.

#include <cstdint>

namespace pc_attribute {
inline constexpr uint8_t kColourMask = 0x07;      // the three colour bits, without bright
inline constexpr uint8_t kBrightMask = 0x08;
inline constexpr uint8_t kForegroundMask = 0x0F;  // colour and bright: one of 16
inline constexpr uint8_t kBackgroundMask = 0x70;
inline constexpr uint8_t kBlinkMask = 0x80;
inline constexpr int kBackgroundShift = 4;

constexpr int Foreground(uint8_t attribute) { return attribute & kForegroundMask; }  // 0..15
constexpr int Background(uint8_t attribute) { return (attribute & kBackgroundMask) >> kBackgroundShift; }  // 0..7
constexpr bool Blinks(uint8_t attribute) { return (attribute & kBlinkMask) != 0; }

// The background colour (0..7) in its place, for or-ing into an attribute.
constexpr uint8_t BackgroundBits(int colour) {
  return static_cast<uint8_t>((colour & kColourMask) << kBackgroundShift);
}
}  // namespace pc_attribute
