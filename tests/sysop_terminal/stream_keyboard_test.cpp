// The sysop's keyboard from a pipe: bytes are keys, cursor-key sequences are PC scan codes,
// the end of the input ends the run.

#include "sysop_terminal/stream_keyboard.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "machine/program_end.h"

namespace {

// `typed` goes in byte for byte. An extended key takes two entries in `keys`, a zero and then the
// scan code, so ESC [ A is expected as 0, 72.
struct KeyCase {
  std::string typed;
  std::vector<uint8_t> keys;
};

// Every key the keyboard delivers for `typed`, up to the end of the input.
std::vector<uint8_t> KeysFor(const std::string& typed, int& endCode) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // With the write end closed, readKey meets the end of the input once the bytes are used up; left
  // open, the loop below would block.
  close(fds[1]);
  StreamKeyboard keyboard(fds[0], nullptr);
  std::vector<uint8_t> keys;
  endCode = -1;
  // ProgramEnd is the way out of the loop, and it carries the exit code the caller checks.
  try {
    while (true) keys.push_back(keyboard.readKey());
  } catch (const ProgramEnd& end) {
    endCode = end.code;
  }
  close(fds[0]);
  return keys;
}

TEST(StreamKeyboard, BytesAndTerminalSequences) {
  // A sequence that is unknown or cut short falls back to its plain bytes: ESC [ 9 ~ gives 27,
  // '[', '9', '~'. An ESC before a known sequence stays a key of its own, so ESC ESC [ A gives 27,
  // 0, 72.
  const std::vector<KeyCase> cases = {
      {"ab\r", {'a', 'b', 13}},
      {"\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79}},
      {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~", {0, 71, 0, 82, 0, 83, 0, 79, 0, 73, 0, 81}},
      {"\x1bOA\x1bOB", {0, 72, 0, 80}},
      {"\x1bx", {27, 'x'}},
      {"\x1b[Z", {27, '[', 'Z'}},
      {"\x1b[9~", {27, '[', '9', '~'}},
      {"\x1b\x1b[A", {27, 0, 72}},
      {"q\x1b", {'q', 27}},
      {"\x1b[", {27, '['}},
      {"\x7f\b\x03", {127, 8, 3}},
  };
  for (const KeyCase& c : cases) {
    int endCode = 0;
    EXPECT_EQ(KeysFor(c.typed, endCode), c.keys) << testing::PrintToString(c.typed);
    EXPECT_EQ(endCode, exit_code::kCtrlBreak);
  }
}

TEST(StreamKeyboard, KeyPressedAndTheEndOfInput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StreamKeyboard keyboard(fds[0], nullptr);
  // The pipe is empty but its writer is still open, so this must answer false without blocking and
  // without ending the run.
  EXPECT_FALSE(keyboard.keyPressed());
  EXPECT_FALSE(keyboard.inputBuffered());
  ASSERT_EQ(write(fds[1], "\x1b[A", 3), 3);
  EXPECT_TRUE(keyboard.keyPressed());
  EXPECT_EQ(keyboard.readKey(), 0);
  EXPECT_TRUE(keyboard.keyPressed()) << "the scan code is still waiting";
  EXPECT_EQ(keyboard.readKey(), 72);
  close(fds[1]);
  // Here keyPressed itself must throw; readKey is not called again after the writer closes.
  try {
    keyboard.keyPressed();
    ADD_FAILURE() << "the end of the input must end the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exit_code::kCtrlBreak);
  }
  // poll() skips a negative descriptor, whereas a pipe without a writer would report itself ready
  // at once on each call.
  EXPECT_EQ(keyboard.pollDescriptor(), -1) << "an ended input is not polled any more";
  close(fds[0]);
}

TEST(StreamKeyboard, SplitSequenceIsOneKey) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StreamKeyboard keyboard(fds[0], nullptr);
  ASSERT_EQ(write(fds[1], "\x1b[", 2), 2);
  // The rest of the sequence comes 10 ms later, so the keyboard must wait at least that long after
  // ESC [ before taking the bytes as single keys.
  std::thread late([&] {
    usleep(10000);
    ASSERT_EQ(write(fds[1], "3~", 2), 2);
  });
  EXPECT_EQ(keyboard.readKey(), 0);
  EXPECT_EQ(keyboard.readKey(), 83);
  // The thread uses `fds` by reference, so it has to finish before the descriptors are closed.
  late.join();
  close(fds[1]);
  close(fds[0]);
}

// On a tty keys come unechoed, and the mode is given back after.
TEST(StreamKeyboard, TtyUnechoedThenRestored) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  {
    StreamKeyboard keyboard(slave, nullptr);
    termios taken{};
    ASSERT_EQ(tcgetattr(slave, &taken), 0);
    EXPECT_EQ(taken.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(taken.c_lflag & ISIG, 0u) << "^C stays the sysop's Ctrl-Break";
    // What is written to the master arrives at the slave as typed input. On a tty 0x7f becomes 8,
    // while from a pipe it stays 127.
    ASSERT_EQ(write(master, "a\r\x7f", 3), 3);
    EXPECT_EQ(keyboard.readKey(), 'a');
    EXPECT_EQ(keyboard.readKey(), 13) << "Enter is CR, not turned into LF";
    EXPECT_EQ(keyboard.readKey(), 8) << "the Backspace key of the sysop's terminal";
    // The flags are compared after the block, so they must hold after both release() and the
    // destructor.
    keyboard.release();
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(slave);
  close(master);
}

}  // namespace
