#include "platform/text_stream_display.h"

#include "platform/cp437.h"
#include "platform/descriptor_output.h"

namespace {
constexpr size_t kWriteAfterBytes = 8192;
}

TextStreamDisplay::TextStreamDisplay(int fd, Screen& screen) : fd_(fd), screen_(screen) { screen_.setObserver(this); }

TextStreamDisplay::~TextStreamDisplay() { screen_.setObserver(nullptr); }

void TextStreamDisplay::rowFinished(int row) {
  writeRow(row);
  if (pending_.size() >= kWriteAfterBytes) writePending();
}

void TextStreamDisplay::paint(const Screen& /*screen*/) { writePending(); }

void TextStreamDisplay::finish(const Screen& screen) {
  if (finished_) return;
  finished_ = true;
  if (!screen.rowTextTrimmed(screen.cursorRow()).empty()) writeRow(screen.cursorRow());
  writePending();
}

void TextStreamDisplay::writeRow(int row) {
  pending_ += Cp437ToUtf8(screen_.rowTextTrimmed(row));
  pending_ += '\n';
}

void TextStreamDisplay::writePending() {
  // A log reader that went away (zgame /P | head) must not stop the draw.
  if (!broken_ && !pending_.empty() && !WriteAll(fd_, pending_)) broken_ = true;
  pending_.clear();
}
