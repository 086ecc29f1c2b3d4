// The sysop's terminal through ncurses, on a pty whose master side plays the terminal:
// the keys it sends become PC keys, and the screen model is what gets painted.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "pc_screen/screen.h"
#include "sysop_terminal/terminal_display.h"
#include "sysop_terminal/terminal_keyboard.h"

// ncurses' own declaration; curses.h would bring its macros into the test.
extern "C" char* tigetstr(const char*);

namespace {

// Runs the display and keyboard on the slave side of a pty while the test holds the master:
// press() types into it, and a reader thread gathers all that is painted. `painted_` is shared
// between that thread and the test, so `mutex_` guards it.
class Terminal : public testing::Test {
 protected:
  // The sysop's locale, read when the display opens.
  virtual const char* locale() const { return "C.UTF-8"; }

  void SetUp() override {
    // Both variables must be set before the display opens. TERM also decides which key sequences
    // capability() returns.
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", locale(), 1);
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Each stream gets its own duplicate, so fclose() in TearDown does not close `slave_`, which
    // is closed separately.
    output_ = fdopen(dup(slave_), "w");
    input_ = fdopen(dup(slave_), "r");
    // The reader starts before the display opens so that its first output is already drained and
    // cannot fill the pty and block.
    reader_ = std::thread([this] { collect(); });
    display_ = TerminalDisplay::open(output_, input_);
    ASSERT_NE(display_, nullptr);
    keyboard_ = std::make_unique<TerminalKeyboard>(fileno(input_), nullptr);
  }
  void TearDown() override {
    // Teardown goes against the order of setup. The reader is stopped only after finish() and the
    // display's destructor, since anything they write still has to be drained, and the streams
    // close after their last user is gone.
    keyboard_.reset();
    if (display_) display_->finish(screen_);
    display_.reset();
    stop_ = true;
    reader_.join();
    fclose(output_);
    fclose(input_);
    close(slave_);
    close(master_);
  }

  void collect() {
    while (!stop_) {
      pollfd ready{master_, POLLIN, 0};
      // The 20 ms timeout lets the loop look at `stop_` again even when nothing is painted, so
      // join() in TearDown does not hang.
      if (poll(&ready, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      painted_.append(buffer, static_cast<size_t>(count));
    }
  }
  // Gives the reader 50 ms to catch up, then returns a copy of everything painted since the
  // display opened, not just the last paint.
  std::string paintedSoFar() {
    usleep(50000);
    std::lock_guard<std::mutex> lock(mutex_);
    return painted_;
  }
  void press(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // `count` is in bytes, so an extended key counts as two. If fewer arrive, readKey waits for
  // more; extra ones are caught by the keyPressed check.
  std::vector<uint8_t> keysFor(const std::string& bytes, size_t count) {
    press(bytes);
    std::vector<uint8_t> keys;
    while (keys.size() < count) keys.push_back(keyboard_->readKey());
    usleep(40000);  // nothing more may follow
    EXPECT_FALSE(keyboard_->keyPressed()) << testing::PrintToString(bytes) << " gave more keys";
    return keys;
  }
  // tigetstr gives null for an absent capability and (char*)-1 for a name that is no string
  // capability; both become an empty string. It needs the terminal description loaded, so call it
  // after the display has opened.
  static std::string capability(const char* name) {
    const char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? std::string() : std::string(value);
  }

  int master_ = -1;
  int slave_ = -1;
  FILE* output_ = nullptr;
  FILE* input_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string painted_;
  Screen screen_;
  std::unique_ptr<TerminalDisplay> display_;
  std::unique_ptr<TerminalKeyboard> keyboard_;
};

// An extended key is a zero and then its scan code.
TEST_F(Terminal, ExtendedKeys) {
  struct Case {
    const char* capability;
    uint8_t scanCode;
  };
  // kf49 and kf57 give 0x68 and 0x70, the same codes that ESC before kf1 and kf9 gives in the next
  // test.
  const std::vector<Case> cases = {
      {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
      {"kich1", 82}, {"kdch1", 83}, {"kpp", 73},   {"knp", 81},   {"kf1", 0x3B}, {"kf49", 0x68},
      {"kf57", 0x70},
  };
  for (const Case& c : cases) {
    const std::string sequence = capability(c.capability);
    ASSERT_FALSE(sequence.empty()) << c.capability;
    EXPECT_EQ(keysFor(sequence, 2), (std::vector<uint8_t>{0, c.scanCode})) << c.capability;
  }
}

TEST_F(Terminal, AltByTheEscapePrefix) {
  // The literal is split because "\x1bc" would be read as one hex escape that takes in the c.
  EXPECT_EQ(keysFor("\x1b" "c", 2), (std::vector<uint8_t>{0, 0x2E}));
  // A capital letter gives a letter's Alt scan code too, with no sign of Shift in the result.
  EXPECT_EQ(keysFor("\x1bH", 2), (std::vector<uint8_t>{0, 0x23}));
  EXPECT_EQ(keysFor("\x1b" + capability("kf1"), 2), (std::vector<uint8_t>{0, 0x68}));
  EXPECT_EQ(keysFor("\x1b" + capability("kf9"), 2), (std::vector<uint8_t>{0, 0x70}));
}

TEST_F(Terminal, OrdinaryKeys) {
  EXPECT_EQ(keysFor("aZ5\r", 4), (std::vector<uint8_t>{'a', 'Z', '5', 13}));
  EXPECT_EQ(keysFor("\x7f", 1), std::vector<uint8_t>{8});
  EXPECT_EQ(keysFor("\b", 1), std::vector<uint8_t>{8});
  // Nothing follows the ESC, so readKey must stop waiting for a sequence or an Alt key and hand
  // over 27 alone.
  EXPECT_EQ(keysFor("\x1b", 1), std::vector<uint8_t>{27}) << "a lone ESC is the Escape key";
  EXPECT_EQ(keysFor("\xc3\xa4", 1), std::vector<uint8_t>{0x84}) << "a typed umlaut is its CP437 byte";
}

TEST_F(Terminal, PaintsTheModelsGlyphsAndCursor) {
  screen_.setForeground(12);
  // put() stores each byte as a glyph and interprets no sequences, so ESC [2J lands in four cells,
  // the first shown as U+2190.
  screen_.put(std::string("\x04\xc4\xb3") + "ok\x1b[2J");
  screen_.moveCursor(5, 3);
  display_->paint(screen_);
  const std::string painted = paintedSoFar();
  EXPECT_NE(painted.find("\u2666\u2500\u2502ok\u2190[2J"), std::string::npos)
      << "the caller's ESC is painted as its glyph, never passed on: " << testing::PrintToString(painted);
  // moveCursor takes column then row, but the terminal sequence puts the row first: (5, 3) becomes
  // ESC [3;5H.
  EXPECT_NE(painted.find("\x1b[3;5H"), std::string::npos) << "cursor at column 5, row 3";
}

class AsciiTerminal : public Terminal {
 protected:
  // SetUp runs after the object is fully built, so its call to locale() reaches this override
  // before the display opens.
  const char* locale() const override { return "C"; }
};

// Lines are painted in the terminal's line set, other glyphs as ASCII.
TEST_F(AsciiTerminal, LineSetOrAscii) {
  screen_.put(std::string("\x04\xc4\xb3") + "ok\x82\x1b[2J");
  display_->paint(screen_);
  const std::string painted = paintedSoFar();
  // ncurses may set the colours again around the line set; only the glyphs count here.
  const std::string glyphs = std::regex_replace(painted, std::regex("\x1b\\[[0-9;]*m"), "");
  // The bytes 0xC4 and 0xB3 become q and x between smacs and rmacs, which switch the line set on
  // and off. The rest fall back to ASCII: 0x04 to *, 0x82 to e and ESC to <.
  EXPECT_NE(glyphs.find("*" + capability("smacs") + "qx" + capability("rmacs") + "oke<[2J"), std::string::npos)
      << testing::PrintToString(painted);
  for (const char byte : painted)
    ASSERT_EQ(static_cast<unsigned char>(byte) & 0x80, 0) << "no UTF-8 on this terminal: " << testing::PrintToString(painted);
}

TEST_F(Terminal, CursorShapeByDecscusr) {
  display_->setCursorShape(0, 7);
  EXPECT_NE(paintedSoFar().find("\x1b[1 q"), std::string::npos);
  display_->setCursorShape(6, 7);
  EXPECT_NE(paintedSoFar().find("\x1b[3 q"), std::string::npos);
}

}  // namespace
