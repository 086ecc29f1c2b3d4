#include "session/drop_file.h"

#include <array>
#include <string_view>

#include "platform/file_system.h"
#include "platform/program_end.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

constexpr size_t kCallerNameCapacity = 35;
constexpr size_t kNumberRunLimit = 32;

// The drop file read as a Pascal text file is: text lines up to their line end, numbers as
// runs of printable characters after any blank space, line ends included.
class DropFileReader {
 public:
  explicit DropFileReader(std::string_view dosName) : file_(dosName, DosFile::Mode::kReadOnly) {}

  // At most 255 characters; the rest of a longer line is skipped. Empty at the end of file.
  std::string readLine() {
    std::string line;
    while (!atLineEnd()) {
      const char ch = static_cast<char>(next());
      if (line.size() < kMaxText) line += ch;
    }
    skipLineEnd();
    return line;
  }

  void skipLine() { readLine(); }

  // 0 at the end of the file; the rest of the line the number ends on is skipped.
  int32_t readNumber() {
    while (peek() >= 0 && peek() <= ' ') next();
    if (peek() < 0) return 0;
    std::string run;
    while (peek() > ' ' && run.size() < kNumberRunLimit) run += static_cast<char>(next());
    skipLine();
    return NumberOf(run);
  }

  void close() { file_.close(); }

 private:
  // ParseNumber gives 0 for a malformed text: a run is a number when it gives something
  // else or spells zero itself.
  static int32_t NumberOf(const std::string& run) {
    const int32_t value = ParseNumber(run);
    if (value == 0 && !SpellsZero(run)) {
      throw RunTimeError{dos_error::kInvalidNumber, std::string(kDropFile) + ": not a number: " + run};
    }
    return value;
  }

  static bool SpellsZero(std::string_view run) {
    size_t i = 0;
    if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
    if (i < run.size() && run[i] == '$') ++i;
    return i < run.size() && run.find_first_not_of('0', i) == std::string_view::npos;
  }

  bool atLineEnd() { return peek() < 0 || peek() == '\r' || peek() == '\n'; }

  // CR LF, LF alone, or a CR whose line goes on up to its LF.
  void skipLineEnd() {
    while (peek() >= 0 && peek() != '\n') next();
    if (peek() == '\n') next();
  }

  int peek() {
    if (begin_ == end_) fill();
    return begin_ == end_ ? -1 : buffer_[begin_];
  }

  int next() {
    const int ch = peek();
    if (ch >= 0) ++begin_;
    return ch;
  }

  void fill() {
    end_ = file_.readAt(offset_, buffer_);
    offset_ += static_cast<int64_t>(end_);
    begin_ = 0;
  }

  DosFile file_;
  int64_t offset_ = 0;
  std::array<uint8_t, 512> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

// Only the fourth character counts: COM1 is 1, COM10 is 1 as well, COM0 a local session.
uint8_t CommPortOf(const std::string& line) {
  if (line.size() < 4) return 0;
  return static_cast<uint8_t>(ParseNumber(line.substr(3, 1)));
}

std::string NamePart(const std::string& line) { return Trim(ProperCase(line)); }

}  // namespace

DropFile ReadDropFile() {
  DropFileReader reader(kDropFile);
  DropFile drop;
  reader.skipLine();  // BBS name
  reader.skipLine();  // sysop's first name
  reader.skipLine();  // sysop's last name
  drop.commPort = CommPortOf(reader.readLine());
  reader.skipLine();  // line speed
  reader.skipLine();  // network type
  drop.callerName = Clip(NamePart(reader.readLine()), kCallerNameCapacity);
  drop.callerName = Clip(drop.callerName + " " + NamePart(reader.readLine()), kCallerNameCapacity);
  reader.skipLine();  // city
  drop.graphics = reader.readNumber();
  drop.securityLevel = reader.readNumber();
  drop.minutesLeft = static_cast<int16_t>(reader.readNumber());
  reader.close();
  return drop;
}
