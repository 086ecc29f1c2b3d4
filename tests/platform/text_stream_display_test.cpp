// The screen as a log: finished rows become UTF-8 lines without trailing blanks.

#include "platform/text_stream_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace {

class TextStream : public testing::Test {
 protected:
  void SetUp() override {
    // Non-blocking, because written() reads until the pipe is empty while the write end stays
    // open: a blocking read would then hang instead of ending the loop.
    ASSERT_EQ(pipe2(pipe_, O_NONBLOCK), 0);
    display_ = std::make_unique<TextStreamDisplay>(pipe_[1], screen_);
  }
  void TearDown() override {
    // The display goes first, while the descriptor it was given is still open.
    display_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
  }
  // Drains the pipe, so a second call returns just what was written since the first.
  std::string written() {
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(pipe_[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
    return text;
  }

  int pipe_[2] = {-1, -1};
  Screen screen_;
  std::unique_ptr<TextStreamDisplay> display_;
};

TEST_F(TextStream, FinishedRowsAreWrittenTrimmedAtTheNextPaint) {
  screen_.put("Drawing Pick 3   \r\n");
  screen_.put("  numbers: 4 1 7\r\n");
  EXPECT_EQ(written(), "") << "lines wait for the next paint";
  display_->paint(screen_);
  EXPECT_EQ(written(), "Drawing Pick 3\n  numbers: 4 1 7\n");
}

TEST_F(TextStream, GlyphsBecomeUtf8) {
  screen_.put(std::string("\x04 \xc4\xc4 \xb3 \x84 \xe1") + "\r\n");
  display_->paint(screen_);
  EXPECT_EQ(written(), "\u2666 \u2500\u2500 \u2502 \u00e4 \u00df\n");
}

// The 80 dashes fill the row, so "next" lands on the following one, and the log breaks the line
// there though the text put no line end between them.
TEST_F(TextStream, AWrappedRowIsALineOfItsOwn) {
  screen_.put(std::string(80, '-') + "next\r\n");
  display_->paint(screen_);
  EXPECT_EQ(written(), std::string(80, '-') + "\nnext\n");
}

TEST_F(TextStream, EmptyRowsAreEmptyLines) {
  screen_.put("a\r\n\r\nb\r\n");
  display_->paint(screen_);
  EXPECT_EQ(written(), "a\n\nb\n");
}

TEST_F(TextStream, FinishWritesTheCurrentRowWhenItHoldsSomething) {
  screen_.put("done\r\nPress a key");
  display_->finish(screen_);
  EXPECT_EQ(written(), "done\nPress a key\n");
}

// The second call checks that finishing twice does not repeat the row or add an empty line.
TEST_F(TextStream, FinishAddsNothingForAnEmptyCurrentRow) {
  screen_.put("done\r\n");
  display_->finish(screen_);
  display_->finish(screen_);
  EXPECT_EQ(written(), "done\n");
}

// All 30 lines are put before the single paint, so rows that have left the screen by then must
// still reach the log.
TEST_F(TextStream, LinesGoOnThroughScrolling) {
  std::string expected;
  for (int line = 1; line <= 30; ++line) {
    screen_.put("line " + std::to_string(line) + "\r\n");
    expected += "line " + std::to_string(line) + "\n";
  }
  display_->paint(screen_);
  EXPECT_EQ(written(), expected);
}

// Every glyph byte, in rows that mix ASCII with three-byte glyphs, and far more text than
// one write holds (a file here, as a pipe would need a reader beside the test): each line
// arrives once, whole and in order.
TEST(TextStreamToFile, EveryGlyphByteAcrossManyWrites) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string row;
  for (int byte = 0; byte < 256; ++byte) {
    // These four bytes act as controls on the screen instead of showing a glyph, which leaves 252
    // bytes in the row.
    if (byte != '\r' && byte != '\n' && byte != '\b' && byte != '\a') row += static_cast<char>(byte);
  }
  std::string expected;
  {
    Screen screen;
    TextStreamDisplay display(fileno(file), screen);
    for (int line = 0; line < 1000; ++line) {
      // At most 79 glyphs keep the text clear of the wrap at column 80. Starts run from 0 to 199,
      // and from 174 on fewer than 79 bytes are left: start 199 gives 53.
      const std::string text = row.substr(static_cast<size_t>(line % 200), 79) + "\r\n";
      screen.put(text);
      std::string trimmed = text.substr(0, text.size() - 2);
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      expected += Cp437ToUtf8(trimmed) + "\n";
    }
    display.paint(screen);
  }
  // The offset of the file's end is its size. It is taken after the inner block has destroyed the
  // display, and pread then reads from offset 0 wherever the file position stands.
  std::string got(static_cast<size_t>(lseek(fileno(file), 0, SEEK_END)), '\0');
  ASSERT_EQ(pread(fileno(file), got.data(), got.size(), 0), static_cast<ssize_t>(got.size()));
  std::fclose(file);
  EXPECT_GT(got.size(), 128u * 1024u) << "the run must span several writes";
  EXPECT_EQ(got, expected);
}

}  // namespace
