#pragma once
// Code page 437 as the PC screen shows it, for painting the screen model on a Unicode
// terminal or log: every byte is a glyph, the controls below 32 included (04h is a diamond).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

char32_t Cp437Glyph(uint8_t byte);

// The byte whose glyph is `code`, for keys typed on a Unicode keyboard. ASCII stands for itself.
std::optional<uint8_t> Cp437FromUnicode(char32_t code);

void AppendUtf8(std::string& out, char32_t code);
// The glyph of `byte` already encoded as UTF-8 (one to three bytes).
std::string_view Cp437Utf8(uint8_t byte);
// A row of screen bytes as UTF-8 glyphs.
std::string Cp437ToUtf8(const std::string& bytes);
