#include "sysop_terminal/cp437_fallback.h"

#include <string_view>

namespace {

// 00h..1Fh: the PC's symbols (smileys, suits, arrows) by their shape.
constexpr std::string_view kLowAscii = " oo*****#oo*****><|!PS-|^v><L-^v";

// 80h..AFh: letters without their accents, then currency and punctuation.
constexpr std::string_view kLettersAscii =
    "Cueaaaac" "eeeiiiAA" "EaAooouu" "yOUcLYPf" "aiounNao" "?--%%!<>";

// B0h..DFh: shades and blocks, and the single and double box lines, which ACS draws
// single: l k m j corners, t u v w tees, n cross, q x lines, a checkerboard, 0 block.
constexpr std::string_view kBoxLineDrawing =
    "aaaxuuuk" "kuxkjjjk" "mvwtqntt" "mlvwtqnv" "vwwmmlln" "njl00000";

// E0h..FFh: Greek letters and mathematical signs by their look.
constexpr std::string_view kSignsAscii = "aBGpSsut" "FOOd8fen" "=+><||/~" "o..vn2# ";

}  // namespace

Cp437Fallback Cp437FallbackFor(uint8_t byte) {
  if (byte < 0x20) return {0, kLowAscii[byte]};
  if (byte < 0x7F) return {0, static_cast<char>(byte)};
  if (byte == 0x7F) return {0, '^'};  // the house
  if (byte < 0xB0) return {0, kLettersAscii[byte - 0x80]};
  if (byte < 0xE0) return {kBoxLineDrawing[byte - 0xB0], 0};
  return {0, kSignsAscii[byte - 0xE0]};
}
