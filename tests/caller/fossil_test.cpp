/*
 * Pins down the register values handed to the fossil driver and the behaviour built on them:
 * sending text, reporting a missing driver and hanging up. The fake line records calls and
 * characters sent, and the fake clock records pauses, so a test can check the steps taken as well
 * as the result. The fake can also lose its driver or its carrier, which brings on the failure
 * paths.
 */
#include "caller/fossil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "machine/program_end.h"

namespace {

struct Block {
  uint16_t ax;
  uint16_t dx;
};

// Every register but AX and DX must stay 0: no Ctrl-C flag address, no stray arguments.
std::vector<Block> Blocks(const FakeLine& line) {
  std::vector<Block> blocks;
  for (const Registers& r : line.calls()) {
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 0);
    blocks.push_back({r.ax, r.dx});
  }
  return blocks;
}

bool operator==(const Block& a, const Block& b) { return a.ax == b.ax && a.dx == b.dx; }
// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows the registers
// in hex instead of raw bytes.
void PrintTo(const Block& b, std::ostream* os) { *os << std::hex << "{ax=" << b.ax << " dx=" << b.dx << "}"; }

struct PortCase {
  uint8_t port;
  uint16_t dx;
};

class FossilPortTest : public testing::TestWithParam<PortCase> {};

TEST_P(FossilPortTest, EveryCallPassesPortMinusOne) {
  FakePlatform fake;
  const uint8_t port = GetParam().port;
  const uint16_t dx = GetParam().dx;
  fake.line.type("x");

  FossilInit(fake.platform, port);
  FossilSetParams(fake.platform, port, 2400, 8, 'N', 1);
  FossilSetDtr(fake.platform, port, 1);
  FossilSetDtr(fake.platform, port, 0);
  FossilSetDtr(fake.platform, port, 2);  // anything but 1 lowers DTR
  FossilCarrier(fake.platform, port);
  FossilCharReady(fake.platform, port);
  FossilSendChar(fake.platform, port, 'A');
  EXPECT_EQ(FossilReceiveChar(fake.platform, port), 'x');

  // Each wrapper makes exactly one call, with the function in AH and its argument, if it has one,
  // in AL: sending 'A' (41h) gives 0x0141. Carrier and character-ready ask for the same status, so
  // both show 0x0300.
  const std::vector<Block> expected = {
      {0x0400, dx}, {0x00A3, dx}, {0x0601, dx}, {0x0600, dx}, {0x0600, dx},
      {0x0300, dx}, {0x0300, dx}, {0x0141, dx}, {0x0200, dx},
  };
  EXPECT_EQ(Blocks(fake.line), expected);
}

// The subtraction is 16 bits wide: port 0 wraps to 0xFFFF, not to 0x00FF.
INSTANTIATE_TEST_SUITE_P(Ports, FossilPortTest,
                         testing::Values(PortCase{1, 0x0000}, PortCase{2, 0x0001}, PortCase{0, 0xFFFF}));

struct ParamsCase {
  uint16_t speed;
  uint8_t dataBits;
  char parity;
  uint8_t stopBits;
  uint8_t expected;
};

class FossilParamsTest : public testing::TestWithParam<ParamsCase> {};

TEST_P(FossilParamsTest, BuildsTheLineParameterByte) {
  FakePlatform fake;
  const ParamsCase c = GetParam();
  FossilSetParams(fake.platform, 1, c.speed, c.dataBits, c.parity, c.stopBits);
  ASSERT_EQ(fake.line.calls().size(), 1u);
  EXPECT_EQ(fake.line.calls()[0].ax, c.expected);  // AH = 00h
}

// The byte holds speed in bits 7-5, parity in 4-3, stop bits in 2 and data bits in 1-0. 2400 8N1
// is 101 00 0 11 = 0xA3, and 9600 7E2 is 111 11 1 10 = 0xFE. Values that are not known leave their
// field at zero, so 9 data bits are coded like 5.
INSTANTIATE_TEST_SUITE_P(Table, FossilParamsTest,
                         testing::Values(ParamsCase{2400, 8, 'N', 1, 0xA3}, ParamsCase{9600, 7, 'E', 2, 0xFE},
                                         ParamsCase{110, 8, 'N', 1, 0x03},    // not in the speed table
                                         ParamsCase{300, 5, 'o', 1, 0x48},    // lower-case odd
                                         ParamsCase{1200, 6, 'e', 2, 0x9D},   // lower-case even
                                         ParamsCase{150, 9, 'M', 3, 0x20},    // unknown bits, parity, stops
                                         ParamsCase{4800, 8, 'O', 1, 0xCB}, ParamsCase{600, 7, 'n', 1, 0x62}));

TEST(FossilTest, SpeedZeroMakesNoCall) {
  FakePlatform fake;
  FossilSetParams(fake.platform, 1, 0, 8, 'N', 1);
  EXPECT_TRUE(fake.line.calls().empty());
}

TEST(FossilTest, StatusBitsAreReadApart) {
  FakePlatform fake;
  EXPECT_TRUE(FossilCarrier(fake.platform, 1));
  EXPECT_FALSE(FossilCharReady(fake.platform, 1));
  // Reverses both answers at once, so a function that read the other one's bit would fail here.
  fake.line.type("a").dropCarrier();
  EXPECT_FALSE(FossilCarrier(fake.platform, 1));
  EXPECT_TRUE(FossilCharReady(fake.platform, 1));
}

TEST(FossilTest, SendTextAndSendLine) {
  FakePlatform fake;
  SendRemoteLine(fake.platform, 1, "");
  EXPECT_EQ(fake.line.sent(), "\r\n");
  // The explicit length keeps the NUL, which would otherwise end the literal. sent() adds up over
  // the calls: 2 + 4 + 4 = 10 bytes.
  SendRemoteText(fake.platform, 1, std::string("a\0\x1b\xff", 4));
  SendRemoteLine(fake.platform, 1, "ok");
  EXPECT_EQ(fake.line.sent(), std::string("\r\na\0\x1b\xffok\r\n", 10));
}

// A missing driver is told to the sysop, and the run ends with 1.
TEST(FossilTest, MissingDriverEndsWithOne) {
  FakePlatform fake;
  fake.line.driverLoaded = false;
  fake.screen().moveCursor(1, 5);

  EXPECT_EQ(ExitCodeOf([&] { FossilInit(fake.platform, 1); }), exit_code::kNoFossilDriver);

  // The cursor began on row 5. A line end comes first and leaves that row blank, the message takes
  // row 6, and a second line end leads to row 7.
  EXPECT_EQ(fake.screen().rowTextTrimmed(5), "");
  EXPECT_EQ(fake.screen().rowTextTrimmed(6), "\x04 Fossil driver is not loaded.");
  EXPECT_EQ(fake.screen().cursorColumn(), 1);
  EXPECT_EQ(fake.screen().cursorRow(), 7);
  EXPECT_EQ(fake.console.sysopNotes(), std::vector<std::string>{"\x04 Fossil driver is not loaded."});
  EXPECT_EQ(fake.line.sent(), "");
}

TEST(FossilTest, DriverPresentSaysNothing) {
  FakePlatform fake;
  FossilInit(fake.platform, 0);
  EXPECT_EQ(fake.screen().rowTextTrimmed(1), "");
  EXPECT_TRUE(fake.console.sysopNotes().empty());
}

struct HangUpCase {
  const char* name;
  // 0 loses the carrier on the DTR drop alone, a positive number after that many modem attempts,
  // and -1 keeps it up throughout.
  int hangUpAfterAttempts;
  std::string sent;
  std::vector<int> pauses;
  bool result;
};

class HangUpTest : public testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpTest, DropsDtrThenTriesTheModem) {
  const HangUpCase& c = GetParam();
  FakePlatform fake;
  fake.line.hangUpAfterAttempts = c.hangUpAfterAttempts;

  EXPECT_EQ(HangUp(fake.platform, 1), c.result);

  EXPECT_EQ(fake.line.sent(), c.sent);
  EXPECT_EQ(fake.clock.pauses(), c.pauses);
  // DTR must be up again whether or not the carrier went; the second call below is the one that
  // raises it.
  EXPECT_TRUE(fake.line.dtr());
  const std::vector<Registers>& calls = fake.line.calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].ax, 0x0600);
  EXPECT_EQ(calls[1].ax, 0x0601);
  EXPECT_EQ(calls.back().ah(), 0x03);  // the result is the carrier after the last attempt
}

const std::string kAttempt = "+++ATH0\r\n";

// The DTR drop takes one pause of 600 ms and each modem attempt two of 3000 ms. Attempts stop once
// the carrier is gone; after three without success the result is false.
INSTANTIATE_TEST_SUITE_P(
    Modems, HangUpTest,
    testing::Values(HangUpCase{"DropsOnDtr", 0, "", {600}, true},
                    HangUpCase{"DropsAfterSecondAttempt", 2, kAttempt + kAttempt, {600, 3000, 3000, 3000, 3000}, true},
                    HangUpCase{"NeverDrops", -1, kAttempt + kAttempt + kAttempt,
                               {600, 3000, 3000, 3000, 3000, 3000, 3000}, false}),
    [](const testing::TestParamInfo<HangUpCase>& info) { return info.param.name; });

}  // namespace
