/*
 * Trims, pads, filters and changes the case of short texts, returning new strings and leaving the
 * input alone. The length limit is applied to the input before the other work, so what lies beyond
 * it cannot move up into the result.
 */
#include "util/text.h"

#include <algorithm>

#include "host/file_system.h"

namespace {

// The longest name the file test takes; a longer one is cut, as its argument type would.
constexpr size_t kMaxFileName = 128;

bool IsBlank(char ch) { return ch == ' '; }

}  // namespace

std::string Clip(std::string_view text, size_t capacity) { return std::string(text.substr(0, capacity)); }

std::string Spaces(int16_t n) { return RepeatChar(n, ' '); }

std::string RepeatChar(int16_t n, char ch) {
  // A negative count must be caught before the cast, which would turn it into a huge size.
  if (n <= 0) return {};
  return std::string(std::min<size_t>(static_cast<size_t>(n), kMaxText), ch);
}

std::string TrimRight(std::string_view text) {
  text = text.substr(0, kMaxText);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string TrimLeft(std::string_view text) {
  // Ten blanks followed by 255 letters give 245 letters, because the cut comes before the
  // trimming.
  text = text.substr(0, kMaxText);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

// Changes ASCII letters only; accented letters of code page 437 stay as they are.
char LowerChar(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

char UpperChar(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string LowerText(std::string_view text) {
  std::string result = Clip(text);
  std::transform(result.begin(), result.end(), result.begin(), LowerChar);
  return result;
}

std::string UpperText(std::string_view text) {
  std::string result = Clip(text);
  std::transform(result.begin(), result.end(), result.begin(), UpperChar);
  return result;
}

// Only a space starts a word: after a hyphen, apostrophe or digit the letter goes lower case.
std::string ProperCase(std::string_view text) {
  std::string result = Clip(text);
  for (size_t i = 0; i < result.size(); ++i) {
    const bool startsWord = i == 0 || result[i - 1] == ' ';
    result[i] = startsWord ? UpperChar(result[i]) : LowerChar(result[i]);
  }
  return result;
}

std::string NumericOnly(std::string_view text) {
  std::string result;
  // Keeps every digit, point and hyphen wherever it stands: "1-2a.3" gives "1-2.3".
  for (const char ch : text.substr(0, kMaxText)) {
    if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-') result += ch;
  }
  return result;
}

bool FileExists(std::string_view name) { return IsRegularFile(Clip(name, kMaxFileName)); }
