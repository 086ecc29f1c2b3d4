#pragma once
// The screen as a log, for a standard output that is a file or a pipe (a nightly draw run's
// report): each row the cursor leaves by a line feed or a wrap is written as one UTF-8 line
// without its trailing blanks. A report of many megabytes is written on a thread of its
// own while the next lines are made.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "host/block_writer.h"

#include "pc_screen/screen.h"
#include "sysop_terminal/screen_console.h"
#include "caller_line/serial_line_driver.h"

class TextStreamDisplay : public Display, public ScreenObserver {
 public:
  // A reader that takes no byte for `stallMs` gets nothing more: the run goes on without its
  // report rather than hold its locks for a reader that is gone.
  TextStreamDisplay(int fd, Screen& screen, int64_t stallMs = SerialLineDriver::kOutputStallLimitMs);
  ~TextStreamDisplay() override;
  TextStreamDisplay(const TextStreamDisplay&) = delete;
  TextStreamDisplay& operator=(const TextStreamDisplay&) = delete;

  void rowFinished(int row) override;
  void paint(const Screen& screen) override;
  // Also writes the row the cursor is on, if it holds anything.
  void finish(const Screen& screen) override;
  bool takesFinishedRows() const override { return true; }
  void writeFinishedRow(std::string_view glyphs) override;
  void writeFinishedRows(std::string_view rows) override;

 private:
  void writeRow(int row);
  // Hands the lines made so far to be written; with `awaitWritten`, returns once every
  // line handed is out (or given up).
  void writePending(bool awaitWritten);
  void writeOut(std::span<const uint8_t> bytes);

  int fd_;
  Screen& screen_;
  int64_t stallMs_;
  // Finished lines are encoded straight into this buffer, which is reused for the whole run.
  std::vector<char> pending_;
  std::size_t used_ = 0;
  // Started when lines fill the buffer before a paint: a long report, not a session's
  // screens. Once it runs, every write is its own, in order; `spare_` is the buffer it
  // writes from while `pending_` fills.
  std::unique_ptr<BlockWriter> writer_;
  std::vector<char> spare_;
  bool broken_ = false;  // the writer's own once it runs
  bool finished_ = false;
};
