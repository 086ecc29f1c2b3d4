#pragma once
// Checks of a bulletin's two files that hold for any night: the ANSI file is the plain one
// with escape sequences that a DOS ANSI driver and a BBS terminal both understand, and the
// plain one is CR LF lines of at most 79 characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace bulletin_test {

// Well formed: ESC [ parameters and one of m (with the colours of the PC text modes),
// J (clear the screen) or H (home). Anything else is reported by its offset.
inline bool WellFormedSequence(const std::string& sequence) {
  if (sequence.size() < 3 || sequence[1] != '[') return false;
  const char final = sequence.back();
  const std::string parameters = sequence.substr(2, sequence.size() - 3);
  if (final == 'J') return parameters == "2";
  if (final == 'H') return parameters.empty();
  if (final != 'm') return false;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string number = parameters.substr(start, end - start);
    if (number.empty() || number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::stoi(number);
    if (!(value == 0 || value == 1 || value == 5 || (value >= 30 && value <= 37) || (value >= 40 && value <= 47)))
      return false;
    start = end + 1;
  }
  return true;
}

// The ANSI file's text without its sequences; each sequence must be well formed.
inline std::string StrippedOfWellFormedEscapes(const std::string& ansi) {
  std::string plain;
  for (std::size_t i = 0; i < ansi.size();) {
    if (ansi[i] != '\x1b') {
      plain += ansi[i++];
      continue;
    }
    std::size_t end = i + 1;
    while (end < ansi.size() && !((ansi[end] >= 'A' && ansi[end] <= 'Z') || (ansi[end] >= 'a' && ansi[end] <= 'z')))
      ++end;
    const std::string sequence = ansi.substr(i, end + 1 - i);
    EXPECT_TRUE(end < ansi.size() && WellFormedSequence(sequence))
        << "escape sequence at byte " << i << ": " << sequence.substr(1);
    i = end + 1;
  }
  return plain;
}

inline void ExpectBulletinShape(const std::string& ansi, const std::string& plain) {
  EXPECT_TRUE(ansi.starts_with("\x1b[0m\x1b[2J")) << "no clear screen first";
  EXPECT_TRUE(ansi.ends_with("\r\n\x1b[0m")) << "colours not reset at the end";
  EXPECT_EQ(StrippedOfWellFormedEscapes(ansi), plain);
  ASSERT_TRUE(plain.ends_with("\r\n"));
  std::size_t lineNumber = 1;
  for (std::size_t start = 0; start < plain.size(); ++lineNumber) {
    const std::size_t end = plain.find("\r\n", start);
    const std::string line = plain.substr(start, end - start);
    EXPECT_LE(line.size(), 79u) << "line " << lineNumber << ": " << line;
    EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << "line " << lineNumber << ": " << line;
    start = end + 2;
  }
}

}  // namespace bulletin_test
