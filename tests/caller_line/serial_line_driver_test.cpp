// The real serial-line driver on the lines BBSes hand a native door: a socket, a pair of
// pipes and a pty. The test plays the caller on the far end.

#include "caller_line/serial_line_driver.h"
#include "host/system_clock.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "machine/fossil_functions.h"
#include "machine/program_end.h"

namespace {

enum class LineKind { kSocket, kPipes, kPty };

// Both ends of a line: the door's descriptors and the caller's.
struct Line {
  int doorIn = -1;
  int doorOut = -1;
  int callerWrites = -1;
  int callerReads = -1;

  static Line open(LineKind kind) {
    Line line;
    switch (kind) {
      case LineKind::kSocket: {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        line.doorIn = line.doorOut = pair[0];
        line.callerWrites = line.callerReads = pair[1];
        break;
      }
      case LineKind::kPipes: {
        int toDoor[2];
        int toCaller[2];
        EXPECT_EQ(pipe(toDoor), 0);
        EXPECT_EQ(pipe(toCaller), 0);
        line.doorIn = toDoor[0];
        line.callerWrites = toDoor[1];
        line.doorOut = toCaller[1];
        line.callerReads = toCaller[0];
        break;
      }
      case LineKind::kPty: {
        int master = -1;
        int slave = -1;
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        line.doorIn = line.doorOut = slave;
        line.callerWrites = line.callerReads = master;
        break;
      }
    }
    return line;
  }

  void callerTypes(const std::string& bytes) const {
    ASSERT_EQ(write(callerWrites, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the door has sent, waiting up to `timeoutMs` for the first byte.
  std::string callerReceives(int timeoutMs = 1000) const {
    std::string received;
    pollfd ready{callerReads, POLLIN, 0};
    while (poll(&ready, 1, received.empty() ? timeoutMs : 50) > 0) {
      char buffer[4096];
      const ssize_t count = read(callerReads, buffer, sizeof buffer);
      if (count <= 0) break;
      received.append(buffer, static_cast<size_t>(count));
    }
    return received;
  }

  void callerHangsUp() {
    if (callerWrites >= 0) close(callerWrites);
    if (callerReads >= 0 && callerReads != callerWrites) close(callerReads);
    callerWrites = callerReads = -1;
  }

  void closeAll() {
    callerHangsUp();
    if (doorIn >= 0) close(doorIn);
    if (doorOut >= 0 && doorOut != doorIn) close(doorOut);
    doorIn = doorOut = -1;
  }
};

constexpr uint16_t kCom1 = 0;  // FOSSIL port of COM1

Registers Call(FossilDriver& driver, uint8_t function, uint8_t argument = 0, uint16_t port = kCom1) {
  Registers registers;
  registers.setAh(function);
  registers.setAl(argument);
  registers.dx = port;
  driver.interrupt14(registers);
  return registers;
}

bool Carrier(FossilDriver& driver) { return (Call(driver, fossil::kStatus).ax & fossil::kCarrierDetect) != 0; }
bool DataReady(FossilDriver& driver) { return (Call(driver, fossil::kStatus).ax & fossil::kDataReady) != 0; }

// Everything the driver holds, read through status and receive as the key wait does.
std::string ReceiveAll(FossilDriver& driver) {
  std::string keys;
  for (int tries = 0; tries < 200; ++tries) {
    while (DataReady(driver)) keys += static_cast<char>(Call(driver, fossil::kReceive).al());
    usleep(2000);
    if (!DataReady(driver) && tries > 10) break;
  }
  return keys;
}

class SerialLine : public testing::TestWithParam<LineKind> {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    line_ = Line::open(GetParam());
    driver_ = std::make_unique<SerialLineDriver>(line_.doorIn, line_.doorOut, &hangUp_);
    ASSERT_EQ(Call(*driver_, fossil::kInitialise).ax, fossil::kPresent);
  }
  void TearDown() override {
    driver_.reset();
    line_.closeAll();
  }

  Line line_;
  std::atomic<bool> hangUp_{false};
  std::unique_ptr<SerialLineDriver> driver_;
};

TEST_P(SerialLine, KeysArriveInOrder) {
  EXPECT_TRUE(Carrier(*driver_));
  EXPECT_FALSE(DataReady(*driver_));
  line_.callerTypes("Hi!");
  EXPECT_EQ(ReceiveAll(*driver_), "Hi!");
  EXPECT_FALSE(DataReady(*driver_));
  EXPECT_TRUE(Carrier(*driver_));
}

TEST_P(SerialLine, EnterIsOneCrAndDelIsBackspace) {
  struct Case {
    std::string typed;
    std::string delivered;
  };
  const std::vector<Case> cases = {
      {"a\r\nb", "a\rb"},
      {std::string("a\r\0b", 4), "a\rb"},
      {"\r\r\n", "\r\r"},
      {"\n\r", "\n\r"},                          // a LF not after a CR stays
      {std::string("x\0y", 3), std::string("x\0y", 3)},  // so does a NUL
      {"\r\n\n", "\r\n"},                        // only the one LF directly after the CR goes
      {"ab\x7f", "ab\b"},
  };
  for (const Case& c : cases) {
    line_.callerTypes(c.typed);
    EXPECT_EQ(ReceiveAll(*driver_), c.delivered) << "typed " << testing::PrintToString(c.typed);
    line_.callerTypes("!");  // ends any CR left pending
    EXPECT_EQ(ReceiveAll(*driver_), "!");
  }
}

TEST_P(SerialLine, LfAfterCrDroppedAcrossReads) {
  line_.callerTypes("\r");
  EXPECT_EQ(ReceiveAll(*driver_), "\r");
  line_.callerTypes("\nz");
  EXPECT_EQ(ReceiveAll(*driver_), "z");
}

TEST_P(SerialLine, OutputWaitsForFlush) {
  for (char c : std::string("Hello\r\nthere\n")) Call(*driver_, fossil::kTransmit, static_cast<uint8_t>(c));
  EXPECT_EQ(line_.callerReceives(50), "");
  driver_->flush();
  // Bytes go out untranslated: a lone LF is not turned into CR LF on a tty either.
  EXPECT_EQ(line_.callerReceives(), "Hello\r\nthere\n");
}

TEST_P(SerialLine, CallerHangingUpIsALostCarrier) {
  line_.callerTypes("q");
  usleep(20000);
  line_.callerHangsUp();
  // A key typed before the hang-up is still delivered, then the carrier is gone. (A pty's
  // hang-up discards unread input in the kernel, as a modem's would.)
  const std::string keys = ReceiveAll(*driver_);
  if (GetParam() != LineKind::kPty) {
    EXPECT_EQ(keys, "q");
  }
  EXPECT_FALSE(Carrier(*driver_));
  EXPECT_EQ(driver_->pollDescriptor(), -1);
  EXPECT_TRUE(driver_->inputBuffered()) << "an idle wait must not sleep on a dead line";
}

// A hang-up drops the carrier whatever was typed ahead of it.
TEST_P(SerialLine, HangUpBeatsTypeAhead) {
  line_.callerTypes("1y1y1y");
  usleep(20000);
  ASSERT_TRUE(Carrier(*driver_));
  ASSERT_TRUE(DataReady(*driver_)) << "the keys are in the driver now";
  line_.callerTypes("1y");
  line_.callerHangsUp();
  usleep(20000);
  EXPECT_FALSE(Carrier(*driver_)) << "keys still unspent must not keep a gone caller on line";
}

// A flood fills the ring and the rest is dropped.
TEST_P(SerialLine, FloodOverflowIsDropped) {
  std::string flood;
  for (size_t i = 0; flood.size() < 1024 * 1024; ++i) flood += static_cast<char>('a' + i % 26);
  std::thread caller([&] {
    line_.callerTypes(flood);
    usleep(20000);
    line_.callerHangsUp();
  });
  for (int tries = 0; tries < 5000 && Carrier(*driver_); ++tries) usleep(1000);
  caller.join();
  EXPECT_FALSE(Carrier(*driver_));
  std::string keys;
  while (DataReady(*driver_)) keys += static_cast<char>(Call(*driver_, fossil::kReceive).al());
  EXPECT_EQ(keys, flood.substr(0, CallerInput::kRingBytes)) << "the oldest keys stay, in order";
  EXPECT_GT(driver_->counts().droppedBytes, 0u);
}

TEST_P(SerialLine, SendingLooksNotAtTheInput) {
  const uint64_t polls = driver_->counts().polls;
  for (int i = 0; i < 5000; ++i) Call(*driver_, fossil::kTransmit, static_cast<uint8_t>('a' + i % 26));
  driver_->flush();
  EXPECT_EQ(line_.callerReceives().size(), 5000u);
  EXPECT_EQ(driver_->counts().polls, polls);
}

TEST_P(SerialLine, TelnetStrippedOnSocketOnly) {
  const std::string typed = "a\xff\xfb\x01" "b\xff\xff";
  line_.callerTypes(typed);
  EXPECT_EQ(ReceiveAll(*driver_), GetParam() == LineKind::kSocket ? std::string("ab\xff") : typed);
}

// On telnet a 0xFF byte of the door's output is IAC: it goes doubled, as data.
TEST_P(SerialLine, IacDoubledOnSocketOnly) {
  for (const uint8_t byte : {uint8_t{'a'}, uint8_t{0xFF}, uint8_t{'b'}}) Call(*driver_, fossil::kTransmit, byte);
  driver_->flush();
  EXPECT_EQ(line_.callerReceives(), GetParam() == LineKind::kSocket ? std::string("a\xff\xff" "b") : std::string("a\xff" "b"));
}

// Cursor keys are no keys, and a lone escape is one.
TEST_P(SerialLine, CursorKeysIgnored) {
  line_.callerTypes("\x1b[Ax\x1bOB");
  EXPECT_EQ(ReceiveAll(*driver_), "x");
  line_.callerTypes("\x1b");
  // The receive waits the short while a sequence may take, then gives the ESC.
  EXPECT_EQ(Call(*driver_, fossil::kReceive).al(), 0x1b);
  line_.callerTypes("\x1b");
  usleep(5000);
  line_.callerTypes("[B!");
  EXPECT_EQ(ReceiveAll(*driver_), "!") << "a sequence split over two writes is still one key";
}

// Lowering DTR ends the carrier after the last output.
TEST_P(SerialLine, DtrDropAfterLastOutput) {
  for (char c : std::string("Bye")) Call(*driver_, fossil::kTransmit, static_cast<uint8_t>(c));
  Call(*driver_, fossil::kDtr, 0);
  EXPECT_FALSE(Carrier(*driver_));
  EXPECT_EQ(line_.callerReceives(), "Bye");
  Call(*driver_, fossil::kDtr, 1);
  EXPECT_FALSE(Carrier(*driver_)) << "raising DTR again does not bring the caller back";
  Call(*driver_, fossil::kTransmit, 'X');
  driver_->flush();
  EXPECT_EQ(line_.callerReceives(50), "") << "nothing goes out on an ended line";
}

TEST_P(SerialLine, HangUpSignalIsALostCarrier) {
  hangUp_ = true;
  EXPECT_FALSE(Carrier(*driver_));
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialLine, testing::Values(LineKind::kSocket, LineKind::kPipes, LineKind::kPty),
                         [](const testing::TestParamInfo<LineKind>& info) {
                           switch (info.param) {
                             case LineKind::kSocket: return std::string("Socket");
                             case LineKind::kPipes: return std::string("Pipes");
                             case LineKind::kPty: return std::string("Pty");
                           }
                           return std::string();
                         });

TEST(SerialLineSocket, LoweringDtrShutsItDown) {
  Line line = Line::open(LineKind::kSocket);
  {
    SerialLineDriver driver(line.doorIn, line.doorOut);
    ASSERT_EQ(Call(driver, fossil::kInitialise).ax, fossil::kPresent);
    Call(driver, fossil::kDtr, 0);
    char byte = 0;
    EXPECT_EQ(read(line.callerReads, &byte, 1), 0) << "the caller's side sees the end of the line";
  }
  line.closeAll();
}

// A caller no longer reading is a lost carrier.
// The socket a BBS names in DOOR32.SYS is the line when the standard streams carry nothing
// (/dev/null): plain bytes both ways, the BBS's relay having done the telnet.
TEST(SerialLineHanded, SocketServesWhenTheStreamsAreDead) {
  signal(SIGPIPE, SIG_IGN);
  const int nothing = open("/dev/null", O_RDWR);
  Line line = Line::open(LineKind::kSocket);
  SerialLineDriver driver(nothing, nothing);
  ASSERT_TRUE(driver.takeHandedLine(line.doorIn));
  ASSERT_EQ(Call(driver, fossil::kInitialise).ax, fossil::kPresent);

  line.callerTypes("a\xff" "b");
  EXPECT_EQ(ReceiveAll(driver), "a\xff" "b");
  for (const uint8_t byte : {uint8_t{'c'}, uint8_t{0xFF}}) Call(driver, fossil::kTransmit, byte);
  driver.flush();
  EXPECT_EQ(line.callerReceives(), "c\xff");
  EXPECT_TRUE(Carrier(driver));
  line.callerHangsUp();
  usleep(20000);
  EXPECT_FALSE(Carrier(driver));
  line.closeAll();
  close(nothing);
}

// Where the standard streams carry a caller, they stay the line; a descriptor that is no
// socket is never taken.
TEST(SerialLineHanded, LiveStreamsOrNoSocketKeepTheStreams) {
  const int nothing = open("/dev/null", O_RDWR);
  Line pipes = Line::open(LineKind::kPipes);
  Line socket = Line::open(LineKind::kSocket);
  {
    SerialLineDriver driver(pipes.doorIn, pipes.doorOut);
    EXPECT_FALSE(driver.takeHandedLine(socket.doorIn));
  }
  {
    SerialLineDriver driver(nothing, nothing);
    EXPECT_FALSE(driver.takeHandedLine(pipes.doorIn));
    EXPECT_FALSE(driver.takeHandedLine(-1));
  }
  pipes.closeAll();
  socket.closeAll();
  close(nothing);
}

TEST(SerialLinePipes, ClosedReaderIsLostCarrier) {
  signal(SIGPIPE, SIG_IGN);
  Line line = Line::open(LineKind::kPipes);
  SerialLineDriver driver(line.doorIn, line.doorOut);
  ASSERT_EQ(Call(driver, fossil::kInitialise).ax, fossil::kPresent);
  close(line.callerReads);
  line.callerReads = -1;
  Call(driver, fossil::kTransmit, 'A');
  driver.flush();
  EXPECT_FALSE(Carrier(driver));
  line.closeAll();
}

// The tty is raw while the driver owns it, and restored after.
TEST(SerialLinePty, RawWhileOwned) {
  Line line = Line::open(LineKind::kPty);
  termios before{};
  ASSERT_EQ(tcgetattr(line.doorIn, &before), 0);
  ASSERT_NE(before.c_lflag & ICANON, 0u) << "a fresh pty is canonical";
  {
    SerialLineDriver driver(line.doorIn, line.doorOut);
    ASSERT_EQ(Call(driver, fossil::kInitialise).ax, fossil::kPresent);
    termios raw{};
    ASSERT_EQ(tcgetattr(line.doorIn, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cflag, before.c_cflag) << "the line format is the BBS's";
    // ^C is a key like any other.
    line.callerTypes("\x03");
    EXPECT_EQ(ReceiveAll(driver), "\x03");
    driver.release();
  }
  termios after{};
  ASSERT_EQ(tcgetattr(line.doorIn, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(after.c_cc), NCCS), std::string(reinterpret_cast<char*>(before.c_cc), NCCS));
  line.closeAll();
}

// Always present, and never touches the streams.
TEST(SerialLineLocalPort, LeavesTheStreamsAlone) {
  Line line = Line::open(LineKind::kSocket);
  SerialLineDriver driver(line.doorIn, line.doorOut);
  std::vector<uint16_t> initialised;
  driver.onInitialise([&](uint16_t port) { initialised.push_back(port); });
  EXPECT_EQ(Call(driver, fossil::kInitialise, 0, 0xFFFF).ax, fossil::kPresent);
  EXPECT_EQ(initialised, std::vector<uint16_t>{0xFFFF});
  EXPECT_FALSE(driver.ownsLine());
  line.callerTypes("k");
  EXPECT_EQ(Call(driver, fossil::kStatus, 0, 0xFFFF).ax & fossil::kDataReady, 0) << "the local port has no caller to type";
  Call(driver, fossil::kTransmit, 'Z', 0xFFFF);
  driver.flush();
  EXPECT_EQ(line.callerReceives(50), "");
  line.closeAll();
}

TEST(SerialLineLocalPort, PresentWithoutStreams) {
  SerialLineDriver driver(-1, -1);
  EXPECT_EQ(Call(driver, fossil::kInitialise, 0, 0xFFFF).ax, fossil::kPresent);
  EXPECT_NE(Call(driver, fossil::kInitialise, 0, kCom1).ax, fossil::kPresent);
}

// Streams the wrong way round are not usable.
TEST(SerialLineInit, SwappedStreamsAreUnusable) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  SerialLineDriver driver(pipeFds[1], pipeFds[0]);  // input write-only, output read-only
  EXPECT_NE(Call(driver, fossil::kInitialise).ax, fossil::kPresent);
  EXPECT_FALSE(driver.ownsLine());
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// A caller who stops reading: the line is given up once nothing has gone out for the stall
// limit, or at the session's end, and the next status call ends the run.
struct StalledCase {
  LineKind kind;
  int64_t stallMs;
  int64_t sessionEndInMs;  // -1: none
  int exitCode;
};

TEST(SerialLineStalled, UnreadOutputIsGivenUp) {
  signal(SIGPIPE, SIG_IGN);
  const StalledCase cases[] = {
      {LineKind::kSocket, 200, -1, exit_code::kCarrierLost},
      {LineKind::kPipes, 200, -1, exit_code::kCarrierLost},
      {LineKind::kPty, 200, -1, exit_code::kCarrierLost},
      {LineKind::kSocket, 60000, 200, exit_code::kTimeLimit},
  };
  for (const StalledCase& c : cases) {
    Line line = Line::open(c.kind);
    SerialLineDriver driver(line.doorIn, line.doorOut, nullptr, c.stallMs);
    ASSERT_EQ(Call(driver, fossil::kInitialise).ax, fossil::kPresent);
    if (c.sessionEndInMs >= 0) driver.sessionEndsBy(Deadline{MonotonicMilliseconds() + c.sessionEndInMs});
    const int flags = fcntl(line.doorOut, F_GETFL);
    for (int i = 0; i < 4 * 1024 * 1024; ++i) Call(driver, fossil::kTransmit, 'x');
    driver.flush();
    EXPECT_EQ(fcntl(line.doorOut, F_GETFL), flags) << "the descriptor's flags are the BBS's";
    try {
      Call(driver, fossil::kStatus);
      ADD_FAILURE() << "the run goes on with its output stalled";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, c.exitCode);
      ASSERT_NE(end.reason, nullptr);
    }
    line.closeAll();
  }
}

}  // namespace
