/*
 * Reads a drop file forward through a small buffer: fill loads a block, peek looks at a byte, next
 * takes it, and the line and number readers are built on these. There is no way back, so a
 * format's reader must ask for its fields in file order.
 */
#include "bbs/drop_file_text.h"

#include <algorithm>

#include "machine/program_end.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

constexpr size_t kNumberRunLimit = 32;

// True for "0", "-000" and "$0"; false for "+" or "$" alone, which have no digit.
bool SpellsZero(std::string_view run) {
  size_t i = 0;
  if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
  if (i < run.size() && run[i] == '$') ++i;
  return i < run.size() && run.find_first_not_of('0', i) == std::string_view::npos;
}

}  // namespace

DropFileText::DropFileText(std::string_view name) : name_(name), file_(name, DosFile::Mode::kReadOnly) {}

std::string DropFileText::readLine() {
  // Counted before reading, so a blank line counts but a read at the end of the file does not.
  if (peek() >= 0) ++linesRead_;
  std::string line;
  while (!atLineEnd()) {
    const char ch = static_cast<char>(next());
    if (line.size() < kMaxText) line += ch;
  }
  skipLineEnd();
  return line;
}

void DropFileText::skipLines(int count) {
  for (int i = 0; i < count; ++i) skipLine();
}

// Crosses line ends to find its number, so a blank line takes the number from a later line instead
// of giving 0.
int32_t DropFileText::readNumber() {
  while (peek() >= 0 && peek() <= ' ') next();
  if (peek() < 0) return 0;
  std::string run;
  while (peek() > ' ' && run.size() < kNumberRunLimit) run += static_cast<char>(next());
  skipLine();
  return numberOf(run);
}

// Never looks past its own line, so an empty field cannot shift the ones after it.
int32_t DropFileText::readNumberLine() {
  const std::string line = readLine();
  size_t start = 0;
  while (start < line.size() && static_cast<uint8_t>(line[start]) <= ' ') ++start;
  size_t end = start;
  while (end < line.size() && static_cast<uint8_t>(line[end]) > ' ' && end - start < kNumberRunLimit) ++end;
  if (start == end) return 0;
  return numberOf(line.substr(start, end - start));
}

// ParseNumber gives 0 for a malformed text: a run is a number when it gives something else
// or spells zero itself.
int32_t DropFileText::numberOf(const std::string& run) const {
  const int32_t value = ParseNumber(run);
  // "abc" and "0" both parse to 0; only "abc" throws.
  if (value == 0 && !SpellsZero(run)) {
    throw RunTimeError{dos_error::kInvalidNumber, name_ + ": not a number: " + run};
  }
  return value;
}

bool DropFileText::atLineEnd() { return peek() < 0 || peek() == '\r' || peek() == '\n'; }

// CR LF, LF alone, or a CR whose line goes on up to its LF.
void DropFileText::skipLineEnd() {
  while (peek() >= 0 && peek() != '\n') next();
  if (peek() == '\n') next();
}

int DropFileText::peek() {
  if (begin_ == end_) fill();
  // Bytes are unsigned, so characters from 0x80 up stay distinct from -1.
  return begin_ == end_ ? -1 : buffer_[begin_];
}

int DropFileText::next() {
  const int ch = peek();
  if (ch >= 0) ++begin_;
  return ch;
}

void DropFileText::fill() {
  end_ = file_.readAt(offset_, buffer_);
  offset_ += static_cast<int64_t>(end_);
  begin_ = 0;
}

int16_t MinutesLeftOf(int32_t minutes) {
  // 100000 becomes 32767.
  return static_cast<int16_t>(std::clamp<int32_t>(minutes, INT16_MIN, INT16_MAX));
}

std::string CallerNamePart(std::string_view line) { return Trim(ProperCase(line)); }

uint8_t CommPortOf(const std::string& line) {
  // Also keeps substr from throwing on a line shorter than three characters.
  if (line.size() < 4) return 0;
  return static_cast<uint8_t>(ParseNumber(line.substr(3, 1)));
}
