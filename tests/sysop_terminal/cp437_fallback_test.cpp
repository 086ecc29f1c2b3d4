#include "sysop_terminal/cp437_fallback.h"

#include <gtest/gtest.h>

#include "pc_screen/cp437.h"

namespace {

// Lines go by the terminal's line set, everything else as ASCII.
TEST(Cp437Fallback, LineSetOrAscii) {
  struct Case {
    uint8_t byte;
    char lineDrawing;
    char ascii;
  };
  const Case cases[] = {
      {0xC4, 'q', 0},  {0xCD, 'q', 0},  {0xB3, 'x', 0},  {0xBA, 'x', 0},  // ─ ═ │ ║
      {0xDA, 'l', 0},  {0xC9, 'l', 0},  {0xBF, 'k', 0},  {0xBB, 'k', 0},  // ┌ ╔ ┐ ╗
      {0xC0, 'm', 0},  {0xC8, 'm', 0},  {0xD9, 'j', 0},  {0xBC, 'j', 0},  // └ ╚ ┘ ╝
      {0xC3, 't', 0},  {0xB4, 'u', 0},  {0xC1, 'v', 0},  {0xC2, 'w', 0},  // ├ ┤ ┴ ┬
      {0xC5, 'n', 0},  {0xCE, 'n', 0},  {0xB1, 'a', 0},  {0xDB, '0', 0},  // ┼ ╬ ▒ █
      {'A', 0, 'A'},   {' ', 0, ' '},   {'~', 0, '~'},   {0x00, 0, ' '},
      {0x04, 0, '*'},  {0x10, 0, '>'},  {0x1B, 0, '<'},  {0x7F, 0, '^'},  // ♦ ► ← ⌂
      {0x81, 0, 'u'},  {0x82, 0, 'e'},  {0x8E, 0, 'A'},  {0x9C, 0, 'L'},  // ü é Ä £
      {0xA8, 0, '?'},  {0xE1, 0, 'B'},  {0xF1, 0, '+'},  {0xF8, 0, 'o'},  // ¿ ß ± °
      {0xFE, 0, '#'},  {0xFF, 0, ' '},
  };
  for (const Case& c : cases) {
    const Cp437Fallback fallback = Cp437FallbackFor(c.byte);
    EXPECT_EQ(fallback.lineDrawing, c.lineDrawing) << "byte " << int(c.byte);
    EXPECT_EQ(fallback.ascii, c.ascii) << "byte " << int(c.byte);
  }
}

// The box-drawing and block glyphs, and only they, go to the line set; every other byte
// becomes a printable ASCII character, so nothing above 127 or below 32 reaches the terminal.
TEST(Cp437Fallback, EveryByteIsLineOrAscii) {
  for (int byte = 0; byte < 256; ++byte) {
    const Cp437Fallback fallback = Cp437FallbackFor(static_cast<uint8_t>(byte));
    const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    const bool boxOrBlock = glyph >= 0x2500 && glyph <= 0x259F && glyph != 0x25A0;
    EXPECT_EQ(fallback.lineDrawing != 0, boxOrBlock) << "byte " << byte;
    if (boxOrBlock) continue;
    EXPECT_GE(fallback.ascii, 0x20) << "byte " << byte;
    EXPECT_LE(fallback.ascii, 0x7E) << "byte " << byte;
  }
}

}  // namespace
