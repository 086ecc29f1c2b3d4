/*
 * Checks the code page 437 mapping from byte to glyph, from byte to UTF-8 and from Unicode back to
 * byte. Known glyphs anchor the table; the loops over the byte range then compare the functions
 * with one another, so a wrong glyph used consistently would show only in the anchored cases.
 */
#include "pc_screen/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, GlyphsOfThePcScreen) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x04, U'\u2666'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'},
      {0x1F, U'\u25BC'}, {' ', U' '},       {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x84, U'\u00E4'}, {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF9, U'\u2219'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << "byte " << int(c.byte);
}

// Every byte has a glyph of its own, and a typed glyph maps back to its byte.
TEST(Cp437, GlyphsAreUniqueAndMapBack) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows the same blank as 0x20. 0xFF still counts as unique, its
  // no-break space being U+00A0.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte << " repeats a glyph";
    if (byte >= 0x80) {
      EXPECT_EQ(Cp437FromUnicode(glyph), byte);
    }
  }
  EXPECT_EQ(Cp437FromUnicode(U'q'), 'q');
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), std::nullopt) << "the euro sign is not on the PC";
}

TEST(Cp437, Utf8Encoding) {
  EXPECT_EQ(Cp437ToUtf8(std::string("a\x04\xc4\x9b", 4)), "a\u2666\u2500\u00a2");
}

TEST(Cp437, Utf8OfEveryGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string expected;
    AppendUtf8(expected, Cp437Glyph(static_cast<uint8_t>(byte)));
    EXPECT_EQ(std::string(Cp437Utf8(static_cast<uint8_t>(byte))), expected) << "byte " << byte;
  }
}

}  // namespace
