#pragma once
// Counted-text helpers on code page 437 bytes. Every result is at most 255 characters:
// whatever would go past that is dropped from the end.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t kMaxText = 255;

// The text cut to at most `capacity` characters.
std::string Clip(std::string_view text, size_t capacity = kMaxText);

std::string Spaces(int16_t n);
std::string RepeatChar(int16_t n, char ch);
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);
std::string LowerText(std::string_view text);
std::string UpperText(std::string_view text);
char LowerChar(char ch);
char UpperChar(char ch);
std::string ProperCase(std::string_view text);
std::string NumericOnly(std::string_view text);

// True when the name (at most 128 characters) is an ordinary file in the current directory.
bool FileExists(std::string_view name);
