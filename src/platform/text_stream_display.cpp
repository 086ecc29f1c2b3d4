/*
 * Turns the screen into a plain UTF-8 text log by observing it: each finished row is encoded into
 * one buffer, which goes out when it is large enough, on paint or at finish. Colours and cursor
 * moves leave no trace, and text overwritten before its row ends is not logged.
 */
#include "platform/text_stream_display.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"
#include "platform/descriptor_output.h"

namespace {

constexpr std::size_t kWriteAfterBytes = 64 * 1024;
// A row of 80 glyphs of three UTF-8 bytes each, and its line feed.
constexpr std::size_t kLongestLine = Screen::kColumns * 3 + 1;

bool IsPlainAscii(uint8_t glyph) { return glyph >= 0x20 && glyph < 0x7F; }

}  // namespace

// The spare line keeps writeRow in bounds without checks: a row starts with at most 65535 bytes
// used, and 241 more still fit in 65777.
TextStreamDisplay::TextStreamDisplay(int fd, Screen& screen)
    : fd_(fd), screen_(screen), pending_(kWriteAfterBytes + kLongestLine) {
  screen_.setObserver(this);
}

TextStreamDisplay::~TextStreamDisplay() { screen_.setObserver(nullptr); }

void TextStreamDisplay::rowFinished(int row) {
  writeRow(row);
  if (used_ >= kWriteAfterBytes) writePending();
}

void TextStreamDisplay::paint(const Screen& /*screen*/) { writePending(); }

void TextStreamDisplay::finish(const Screen& screen) {
  if (finished_) return;
  finished_ = true;
  // The cursor's row has had no line feed yet, so the observer has not reported it; a last line
  // without one would be lost.
  if (!screen.rowTextTrimmed(screen.cursorRow()).empty()) writeRow(screen.cursorRow());
  writePending();
}

void TextStreamDisplay::writeRow(int row) {
  const auto cells = screen_.rowCells(row);
  // base() points just past the last glyph that is not a space, so trailing blanks are dropped and
  // an empty row becomes a bare line feed.
  const auto end = std::find_if(cells.rbegin(), cells.rend(), [](const Screen::Cell& cell) {
                     return cell.glyph != ' ';
                   }).base();
  char* out = pending_.data() + used_;
  for (auto cell = cells.begin(); cell != end; ++cell) {
    if (IsPlainAscii(cell->glyph)) {
      *out++ = static_cast<char>(cell->glyph);
    } else {
      const std::string_view encoded = Cp437Utf8(cell->glyph);
      out = std::copy(encoded.begin(), encoded.end(), out);
    }
  }
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - pending_.data());
}

void TextStreamDisplay::writePending() {
  // A log reader that went away (zgame /P | head) must not stop the draw.
  if (!broken_ && used_ > 0 && !WriteAll(fd_, std::string_view(pending_.data(), used_))) broken_ = true;
  // The bytes are dropped even after a failed write, or the buffer would overrun.
  used_ = 0;
}
