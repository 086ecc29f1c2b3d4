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

TextStreamDisplay::~TextStreamDisplay() {
  screen_.setObserver(nullptr);
  if (writer_) writer_->awaitWritten();
}

void TextStreamDisplay::rowFinished(int row) {
  writeRow(row);
  if (used_ >= kWriteAfterBytes) writePending(false);
}

void TextStreamDisplay::paint(const Screen& /*screen*/) { writePending(true); }

void TextStreamDisplay::finish(const Screen& screen) {
  if (finished_) return;
  finished_ = true;
  if (!screen.rowTextTrimmed(screen.cursorRow()).empty()) writeRow(screen.cursorRow());
  writePending(true);
}

void TextStreamDisplay::writeFinishedRow(std::string_view glyphs) {
  char* out = std::copy(glyphs.begin(), glyphs.end(), pending_.data() + used_);
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - pending_.data());
  if (used_ >= kWriteAfterBytes) writePending(false);
}

void TextStreamDisplay::writeFinishedRows(std::string_view rows) {
  while (!rows.empty()) {
    const std::size_t part = std::min(rows.size(), pending_.size() - used_);
    std::copy_n(rows.data(), part, pending_.data() + used_);
    used_ += part;
    rows.remove_prefix(part);
    if (used_ >= kWriteAfterBytes) writePending(false);
  }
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

// The kernel's copy of a report into its file took a seventh of a million-ticket draw's
// main thread; on a thread of its own it overlaps the draw.
void TextStreamDisplay::writePending(bool awaitWritten) {
  if (used_ > 0 && !writer_ && !awaitWritten) {
    writer_ = std::make_unique<BlockWriter>([this](std::span<const uint8_t> bytes) { writeOut(bytes); });
    spare_.resize(pending_.size());
  }
  if (used_ > 0) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(pending_.data()), used_);
    if (writer_) {
      writer_->hand(bytes);  // waits for the one before: `spare_` is free again
      pending_.swap(spare_);
    } else {
      writeOut(bytes);
    }
    used_ = 0;
  }
  if (awaitWritten && writer_) writer_->awaitWritten();
}

void TextStreamDisplay::writeOut(std::span<const uint8_t> bytes) {
  // A log reader that went away (zgame /P | head), or stopped reading, must not stop the draw.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!broken_ && !text.empty() && WriteWithin(fd_, false, text, stallMs_, -1) != WriteOutcome::kWritten) broken_ = true;
}
