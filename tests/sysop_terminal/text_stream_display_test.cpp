// The screen as a log: finished rows become UTF-8 lines without trailing blanks.

#include "sysop_terminal/text_stream_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "pc_screen/ansi_interpreter.h"
#include "pc_screen/cp437.h"
#include "pc_screen/screen.h"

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

// A finished row is written, trimmed, at the next paint.
TEST_F(TextStream, FinishedRowsWrittenTrimmed) {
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

TEST_F(TextStream, FinishWritesTheCurrentRow) {
  screen_.put("done\r\nPress a key");
  display_->finish(screen_);
  EXPECT_EQ(written(), "done\nPress a key\n");
}

TEST_F(TextStream, FinishSkipsAnEmptyRow) {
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

// Every glyph byte, in rows that mix ASCII with three-byte glyphs, and far more text than
// one write holds (a file here, as a pipe would need a reader beside the test): each line
// arrives once, whole and in order.
TEST(TextStreamToFile, EveryGlyphManyWrites) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string row;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n' && byte != '\b' && byte != '\a') row += static_cast<char>(byte);
  }
  std::string expected;
  {
    Screen screen;
    TextStreamDisplay display(fileno(file), screen);
    for (int line = 0; line < 1000; ++line) {
      const std::string text = row.substr(static_cast<size_t>(line % 200), 79) + "\r\n";
      screen.put(text);
      std::string trimmed = text.substr(0, text.size() - 2);
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      expected += Cp437ToUtf8(trimmed) + "\n";
    }
    display.paint(screen);
  }
  std::string got(static_cast<size_t>(lseek(fileno(file), 0, SEEK_END)), '\0');
  ASSERT_EQ(pread(fileno(file), got.data(), got.size(), 0), static_cast<ssize_t>(got.size()));
  std::fclose(file);
  EXPECT_GT(got.size(), 128u * 1024u) << "the run must span several writes";
  EXPECT_EQ(got, expected);
}

// A report of many buffers' worth, read from a pipe as it comes: rows taken one by one, in
// batches and from the screen, with paints between, arrive once each, whole and in order,
// while the buffers before are still being written.
TEST(TextStreamToPipe, ManyBuffersArriveWholeAndInOrder) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  std::string got;
  std::thread reader([&] {
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(ends[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(count));
  });
  std::string expected;
  {
    Screen screen;
    TextStreamDisplay display(ends[1], screen);
    for (int line = 0; line < 60000; ++line) {
      const std::string text = "Caller " + std::to_string(line) + " - Daily Pick 3 - 123 - Loser.";
      switch (line % 7) {
        case 0: display.writeFinishedRows(text + "\n" + text + "!\n" + "\n"); expected += text + "\n" + text + "!\n\n"; break;
        case 1: screen.put(text + " \xb3\r\n"); expected += Cp437ToUtf8(text + " \xb3") + "\n"; break;
        default: display.writeFinishedRow(text); expected += text + "\n"; break;
      }
      if (line % 9999 == 0) display.paint(screen);
    }
    screen.put("last");
    expected += "last\n";
    display.finish(screen);
  }
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_GT(expected.size(), 8u * 256u * 1024u) << "the report must span many buffers";
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the lines came out of order or broken";
}

// A paint comes before a wait: when it returns, every line so far is in the file, the
// buffers a long report handed to be written included.
TEST(TextStreamToFile, APaintLeavesEveryLineWritten) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    Screen screen;
    TextStreamDisplay display(fileno(file), screen);
    const std::string lines = std::string(63, 'x') + "\n";
    std::size_t sent = 0;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 20000; ++i) display.writeFinishedRows(lines);
      sent += 20000 * lines.size();
      display.paint(screen);
      EXPECT_EQ(lseek(fileno(file), 0, SEEK_END), static_cast<off_t>(sent)) << "round " << round;
    }
  }
  std::fclose(file);
}

// The lines written agree with the screen model read back row by row (its glyphs trimmed and
// encoded one by one) whatever was put: rows known to be plain ASCII are copied as they lie,
// and a row must stop counting as plain as soon as any other glyph lands in it.
class ModelRows : public ScreenObserver {
 public:
  explicit ModelRows(const Screen& screen) : screen_(screen) {}
  void rowFinished(int row) override { lines += Cp437ToUtf8(screen_.rowTextTrimmed(row)) + "\n"; }
  std::string lines;

 private:
  const Screen& screen_;
};

struct StreamCase {
  const char* name;
  std::string bytes;
};

class TextStreamAgainstModel : public testing::TestWithParam<StreamCase> {};

TEST_P(TextStreamAgainstModel, LinesAreTheModelsRows) {
  Screen model;
  ModelRows expected(model);
  model.setObserver(&expected);
  AnsiInterpreter(model).feed(GetParam().bytes);
  if (!model.rowTextTrimmed(model.cursorRow()).empty()) expected.rowFinished(model.cursorRow());

  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    Screen screen;
    TextStreamDisplay display(fileno(file), screen);
    AnsiInterpreter(screen).feed(GetParam().bytes);
    display.finish(screen);
  }
  std::string got(static_cast<size_t>(lseek(fileno(file), 0, SEEK_END)), '\0');
  ASSERT_EQ(pread(fileno(file), got.data(), got.size(), 0), static_cast<ssize_t>(got.size()));
  std::fclose(file);
  EXPECT_EQ(got, expected.lines);
}

std::string ManyLines(int count, const std::string& text) {
  std::string lines;
  for (int line = 0; line < count; ++line) lines += text + "\r\n";
  return lines;
}

const StreamCase kStreamCases[] = {
    {"PlainLines", ManyLines(30, "Ann - Daily Pick 3 - 123 - Loser.")},
    {"TrailingBlanks", "text   \r\n   \r\n"},
    {"Cp437GlyphsInALine", "box \xc4\xb3\xda done\r\n"},
    {"GlyphsBelowBlankAndDel", "\x04\x01\x7f\x1f end\r\n"},
    {"HighGlyphScrollsAwayThenPlainTextReusesTheRow", "\xb0\r\n" + ManyLines(30, "plain")},
    {"HighGlyphOverwrittenByPlainText", "\xdb\rX\r\n"},
    {"HighGlyphErasedToEndOfLine", "ab\xdb\x1b[1;3H\x1b[Kc\r\n"},
    {"BackspaceOverAHighGlyph", "a\xe1\b\bzz\r\n"},
    {"BellInPlainText", "ding\a dong\r\n"},
    {"WrapWithAHighGlyphInColumn80", std::string(79, '-') + "\xcd" + "next\r\n"},
    {"WrapOfPlainTextLongerThanARow", std::string(170, 'w') + "\r\n"},
    {"ColoursChangeNoGlyph", "\x1b[1;33mgold\x1b[0m and \x1b[44mblue\x1b[0m\r\n"},
    {"CursorUpIntoARowWithAHighGlyph", "one \xfe\r\ntwo\r\n\x1b[2A\x1b[6Cmore\r\n\r\n"},
    {"PlainTextOverAnOldRowAfterCursorMove", "\xb1\xb1\xb1\r\nsecond\r\n\x1b[1;1Hxy\r\n"},
    {"ClearAfterAHighGlyph", "\xc9\xcd\xbb\x1b[2Jclean\r\n"},
    {"UnfinishedRowAtTheEnd", "line\r\nlast \xfb"},
    {"LineWithoutLineEndThenMore", "Zero - Eight - Next\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, TextStreamAgainstModel, testing::ValuesIn(kStreamCases),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace
