#pragma once
// The draw's report, a line per ticket, made in place one line after another and written
// to the console a batch at a time. A line read back straight after its own stores (to
// scan it, to copy it) waited for them: a quarter of the main thread of a draw of millions.
// Parts are copied by copies of a fixed size, each a few moves rather than a call: a part
// reads a fixed reach of bytes and counts only its own length, so the room past the
// longest line is kept free.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "machine/platform.h"
#include "pc_screen/byte_scan.h"

class ReportLines {
 public:
  static constexpr std::size_t kLongestReach = 40;

  explicit ReportLines(LocalConsole& console);

  void startLine() {
    lineStart_ = size_;
    plain_ = true;
  }
  // `length` bytes of `text`, which has at least `Reach` readable bytes and is known to be
  // printable ASCII.
  template <std::size_t Reach>
  void appendWithin(const char* text, std::size_t length) {
    static_assert(Reach <= kLongestReach);
    std::memcpy(bytes_.data() + size_, text, Reach);
    size_ += std::min(length, Reach);
  }
  // The same for text from a file, which may hold anything.
  template <std::size_t Reach>
  void appendFieldWithin(const char* text, std::size_t length) {
    plain_ = plain_ && IsPrintableAscii(std::string_view(text, std::min(length, Reach)));
    appendWithin<Reach>(text, length);
  }
  template <std::size_t N>
  void appendLiteral(const char (&text)[N]) {
    appendWithin<N - 1>(text, N - 1);
  }

  // The line made, as writePlainLine would show it. A line that fits a row, is all
  // printable ASCII and does not end in a blank joins the batch; any other goes alone,
  // after the batch, for the console to lay out as it lies.
  void endLine() {
    if (plain_ && size_ - lineStart_ < LocalConsole::kColumns && size_ > lineStart_ && bytes_[size_ - 1] != ' ') {
      bytes_[size_++] = '\n';
      if (size_ >= kBatchBytes) flush();
    } else {
      writeAlone(true);
    }
  }
  // The line made, as writePlain would show it: no line end.
  void endWithoutLineEnd() { writeAlone(false); }
  // Writes the batch.
  void flush();

 private:
  // The longest a ticket's line can be (a 35-character owner, the longest game name, five
  // digits and "Not Processed Today.") is under this.
  static constexpr std::size_t kLongestLine = 100;
  // About a thousand lines a call to the console, and few enough bytes to be still in the
  // processor's cache when it reads them.
  static constexpr std::size_t kBatchBytes = 64 * 1024;

  void writeAlone(bool lineEnd);

  LocalConsole& console_;
  std::vector<char> bytes_;
  std::size_t size_ = 0;
  std::size_t lineStart_ = 0;
  bool plain_ = true;
};
