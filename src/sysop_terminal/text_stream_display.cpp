#include "sysop_terminal/text_stream_display.h"

#include <algorithm>
#include <string_view>

#include "pc_screen/cp437.h"
#include "host/descriptor_output.h"

namespace {

constexpr std::size_t kWriteAfterBytes = 256 * 1024;
// A row of 80 glyphs of three UTF-8 bytes each, and its line feed.
constexpr std::size_t kLongestLine = Screen::kColumns * 3 + 1;

}  // namespace

TextStreamDisplay::TextStreamDisplay(int fd, Screen& screen, int64_t stallMs)
    : fd_(fd), screen_(screen), stallMs_(stallMs), pending_(kWriteAfterBytes + kLongestLine) {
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
  if (!screen.rowTextTrimmed(screen.cursorRow()).empty()) writeRow(screen.cursorRow());
  writePending();
}

void TextStreamDisplay::writeFinishedRow(std::string_view glyphs) {
  char* out = std::copy(glyphs.begin(), glyphs.end(), pending_.data() + used_);
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - pending_.data());
  if (used_ >= kWriteAfterBytes) writePending();
}

void TextStreamDisplay::writeRow(int row) {
  const std::string_view glyphs = screen_.rowGlyphsTrimmed(row);
  char* out = pending_.data() + used_;
  if (screen_.rowIsPrintableAscii(row)) {
    out = std::copy(glyphs.begin(), glyphs.end(), out);
  } else {
    for (const char glyph : glyphs) {
      const std::string_view encoded = Cp437Utf8(static_cast<uint8_t>(glyph));
      out = std::copy(encoded.begin(), encoded.end(), out);
    }
  }
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - pending_.data());
}

void TextStreamDisplay::writePending() {
  // A log reader that went away (zgame /P | head), or stopped reading, must not stop the draw.
  std::string_view bytes(pending_.data(), used_);
  if (!broken_ && used_ > 0 && WriteWithin(fd_, false, bytes, stallMs_, -1) != WriteOutcome::kWritten) broken_ = true;
  used_ = 0;
}
