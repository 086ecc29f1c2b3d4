#pragma once
// A drop file read as text: lines up to their line end (CR LF or LF
// alone), numbers as runs of printable characters. Shared by the readers of each format.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_system.h"

class DropFileText {
 public:
  explicit DropFileText(std::string_view name);

  // At most 255 characters; the rest of a longer line is skipped. Empty at the end of file.
  std::string readLine();
  void skipLine() { readLine(); }
  void skipLines(int count);
  // Skips blanks, control characters and line ends, then reads a number; the rest of the
  // line it ends on is skipped. 0 at the end of the file.
  int32_t readNumber();
  // A whole line as a number field: its first run of printable characters, the rest of
  // the line ignored; an empty line, or none at the end of the file, is 0.
  int32_t readNumberLine();

  void close() { file_.close(); }
  // The lines read so far that the file had (an empty text read at its end is none).
  int linesRead() const { return linesRead_; }

 private:
  // A number run that is not a number is run-time error 106, naming the file.
  int32_t numberOf(const std::string& run) const;
  bool atLineEnd();
  void skipLineEnd();
  int peek();
  int next();
  void fill();

  std::string name_;
  DosFile file_;
  int64_t offset_ = 0;
  std::array<uint8_t, 512> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
  int linesRead_ = 0;
};

// The port of a "COMn" line: only the fourth character counts, so COM1 is 1, COM10 is 1
// as well, COM0 (or a line without a digit there) a local session.
uint8_t CommPortOf(const std::string& line);

// Minutes left as the session keeps them, 16 bits: a BBS writes large numbers for
// "unlimited", which must not wrap to a negative time.
int16_t MinutesLeftOf(int32_t minutes);

// The first of the lines a reader needs that the file lacks: `needed` lists them in order,
// with what each holds.
struct NeededLine {
  int line;
  const char* field;
};
template <size_t N>
void NoteLackedLine(const DropFileText& text, const NeededLine (&needed)[N], int& lackedLine,
                    const char*& lackedField) {
  for (const NeededLine& each : needed) {
    if (each.line > text.linesRead()) {
      lackedLine = each.line;
      lackedField = each.field;
      return;
    }
  }
}

// The caller's name as the door keeps it: proper case, trimmed, at most 35 characters.
std::string CallerNamePart(std::string_view line);
inline constexpr size_t kCallerNameCapacity = 35;
