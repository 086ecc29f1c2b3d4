/*
 * Maps CP437 bytes to Unicode glyphs and back, and encodes glyphs as UTF-8. The literal glyph
 * constants and plain ASCII are merged into one table of 256 code points, and a second table with
 * each glyph's UTF-8 bytes is built from the first. Both are computed at compile time, so a
 * forward lookup is one array index and depends on no start-up order. The reverse lookup searches
 * the upper half of the first table, and whole strings go through the second one byte at a time.
 */
#include "pc_screen/cp437.h"

#include <array>

namespace {

// The PC's glyphs for the control bytes 00h..1Fh (00h shows as a blank).
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18h
};

constexpr char32_t kHouse = 0x2302;  // 7Fh

constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

// All 256 bytes: the control glyphs, ASCII, the house, the upper half.
constexpr std::array<char32_t, 256> BuildGlyphTable() {
  std::array<char32_t, 256> table{};
  for (size_t byte = 0; byte < 256; ++byte) {
    if (byte < 0x20) {
      table[byte] = kLowGlyphs[byte];
    } else if (byte < 0x7F) {
      table[byte] = static_cast<char32_t>(byte);
    } else if (byte == 0x7F) {
      table[byte] = kHouse;
    } else {
      // The upper table starts at 80h, so byte 82h reads entry 2, U+00E9.
      table[byte] = kHighGlyphs[byte - 0x80];
    }
  }
  return table;
}

constexpr std::array<char32_t, 256> kGlyphs = BuildGlyphTable();

// Every glyph lies in the Basic Multilingual Plane, so three bytes hold each.
struct EncodedGlyph {
  // Bytes past `length` are zero padding, not text, so readers must go by the length.
  std::array<char, 3> bytes{};
  uint8_t length = 0;
};

constexpr std::array<EncodedGlyph, 256> BuildUtf8Table() {
  std::array<EncodedGlyph, 256> table{};
  for (size_t byte = 0; byte < 256; ++byte) {
    const char32_t code = kGlyphs[byte];
    EncodedGlyph& out = table[byte];
    if (code < 0x80) {
      out.bytes = {static_cast<char>(code), 0, 0};
      out.length = 1;
    } else if (code < 0x800) {
      // U+00E9 (byte 82h) becomes C3 A9: the bits above the low six go into the lead byte, the low
      // six into the second.
      out.bytes = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F)), 0};
      out.length = 2;
    } else {
      // U+2588 (byte DBh) becomes E2 96 88, its sixteen bits split four, six and six.
      out.bytes = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (code & 0x3F))};
      out.length = 3;
    }
  }
  return table;
}

constexpr std::array<EncodedGlyph, 256> kUtf8 = BuildUtf8Table();

}  // namespace

char32_t Cp437Glyph(uint8_t byte) { return kGlyphs[byte]; }

std::optional<uint8_t> Cp437FromUnicode(char32_t code) {
  if (code < 0x80) return static_cast<uint8_t>(code);
  // The search begins at 80h, so the glyphs of the control bytes and of 7Fh are not found: U+2302
  // gives nullopt, while the plain code 7Fh has already been returned as itself.
  for (size_t byte = 0x80; byte < kGlyphs.size(); ++byte) {
    if (kGlyphs[byte] == code) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Codes above FFFFh take four bytes, which no glyph of the table needs: U+1F600 becomes F0 9F
    // 98 80.
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The view points into the static table, so it stays valid for the whole run.
std::string_view Cp437Utf8(uint8_t byte) { return {kUtf8[byte].bytes.data(), kUtf8[byte].length}; }

std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  // A lower bound, since each byte yields one to three: pure ASCII fits exactly, line-drawing rows
  // grow past it.
  out.reserve(bytes.size());
  for (unsigned char byte : bytes) out += Cp437Utf8(byte);
  return out;
}
