// The screen as a log: finished rows become UTF-8 lines without trailing blanks.

#include "platform/text_stream_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"

namespace {

class TextStream : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(pipe_, O_NONBLOCK), 0);
    display_ = std::make_unique<TextStreamDisplay>(pipe_[1], screen_);
  }
  void TearDown() override {
    display_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
  }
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

TEST_F(TextStream, FinishAddsNothingForAnEmptyCurrentRow) {
  screen_.put("done\r\n");
  display_->finish(screen_);
  display_->finish(screen_);
  EXPECT_EQ(written(), "done\n");
}

TEST_F(TextStream, LinesGoOnThroughScrolling) {
  std::string expected;
  for (int line = 1; line <= 30; ++line) {
    screen_.put("line " + std::to_string(line) + "\r\n");
    expected += "line " + std::to_string(line) + "\n";
  }
  display_->paint(screen_);
  EXPECT_EQ(written(), expected);
}

}  // namespace
