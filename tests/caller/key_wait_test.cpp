#include "caller/key_wait.h"

#include <gtest/gtest.h>

#include <string>

#include "caller/fossil.h"
#include "caller/caller.h"
#include "fakes/fake_platform.h"
#include "machine/program_end.h"

namespace {

// The fake clock starts at 09:05:03: the minute changes 57 s in, then every 60 s.
constexpr int64_t kFirstMinuteChange = 57000;
constexpr int64_t kMinute = 60000;

constexpr uint8_t kAltC = 0x2E;
constexpr uint8_t kAltH = 0x23;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kDown = 0x50;

const std::string kWarning = "\x1b[36;1mWarning! \x1b[31mInactivity TimeOut in 1 minute!\x1b[0m";
const std::string kTimeOut = "\x1b[33;1mKeyboard TimeOut!\x1b[0m\a";
const std::string kTimeLimit = "\x1b[33;1mTIME LIMIT!\x1b[0m\a";
const std::string kCarrierLost = "\x1b[33;1mCARRIER LOST!\x1b[0m";
const std::string kAttempt = "+++ATH0\r\n";

class KeyWaitTest : public testing::Test {
 protected:
  KeyWaitTest() {
    session.commPort = 1;
    session.ansi = true;
    session.callerName = "Jan Novak";
    session.minutesLeft = 60;
    session.lastClockMinute = static_cast<uint16_t>(fake.clock.now().minute);
  }

  std::string StatusDigits() const { return fake.console.screen().rowText(24).substr(73, 5); }
  int WaitForEnd() {
    return ExitCodeOf([&] { WaitKey(caller); });
  }

  FakePlatform fake;
  Caller caller{fake.platform};
  SessionState& session = caller.session;
  Screen& screen = fake.screen();
};

// An idle caller is warned at the third minute and ended at the fourth.
TEST_F(KeyWaitTest, IdleWarnedThenEnded) {
  EXPECT_EQ(WaitForEnd(), exit_code::kTimeLimit);

  EXPECT_EQ(fake.line.sent(), "\r\n" + kWarning + "\r\n" + kTimeOut + "\r\n");
  EXPECT_EQ(session.minutesLeft, 57);
  EXPECT_EQ(caller.minutesLeftText(), "57");
  EXPECT_EQ(StatusDigits(), "00057");
  EXPECT_EQ(screen.rowTextTrimmed(2), "Warning! Inactivity TimeOut in 1 minute!");
  EXPECT_EQ(screen.rowTextTrimmed(3), "Keyboard TimeOut!");
  EXPECT_EQ(fake.clock.pauses(), std::vector<int>{3000});
  EXPECT_EQ(fake.clock.milliseconds(), kFirstMinuteChange + 3 * kMinute + 3000);
  // One idle per empty pass: the start and each of the first three minute changes.
  EXPECT_EQ(fake.idler.calls(), 4);
}

TEST_F(KeyWaitTest, EmptyPassIdlesUntilAKey) {
  session.idleMinutes = 2;
  fake.line.type("A", 10000);

  WaitKey(caller);

  EXPECT_EQ(session.lastKey, 'A');
  EXPECT_FALSE(session.keyFromLocalKeyboard);
  EXPECT_EQ(session.idleMinutes, 0);
  EXPECT_EQ(screen.cell(1, 1).glyph, 'A');  // shown locally as it came, no line end
  EXPECT_EQ(screen.cursorColumn(), 2);
  EXPECT_EQ(fake.line.sent(), "");
  EXPECT_EQ(fake.idler.calls(), 1);
  EXPECT_EQ(fake.clock.milliseconds(), 10000);
}

// A remote key after the idle warning keeps the caller on.
TEST_F(KeyWaitTest, KeyAfterWarningKeepsCaller) {
  fake.line.type("a", kFirstMinuteChange + 2 * kMinute + 1000);
  WaitKey(caller);
  EXPECT_EQ(session.lastKey, 'a');
  EXPECT_EQ(session.idleMinutes, 0);
  EXPECT_EQ(session.minutesLeft, 57);
  EXPECT_EQ(fake.line.sent(), "\r\n" + kWarning);
}

struct TimeLimitCase {
  int16_t start;
  std::string text;
  std::string digits;
};

class TimeLimitTest : public KeyWaitTest, public testing::WithParamInterface<TimeLimitCase> {};

TEST_P(TimeLimitTest, EndsAtTheFirstMinuteChange) {
  session.minutesLeft = GetParam().start;
  EXPECT_EQ(WaitForEnd(), exit_code::kTimeLimit);
  EXPECT_EQ(fake.line.sent(), "\r\n" + kTimeLimit + "\r\n");
  EXPECT_EQ(session.minutesLeft, GetParam().start - 1);
  EXPECT_EQ(caller.minutesLeftText(), GetParam().text);
  EXPECT_EQ(StatusDigits(), GetParam().digits);
  EXPECT_EQ(fake.clock.pauses(), std::vector<int>{3000});
  EXPECT_EQ(fake.clock.milliseconds(), kFirstMinuteChange + 3000);
}

INSTANTIATE_TEST_SUITE_P(Starts, TimeLimitTest,
                         testing::Values(TimeLimitCase{1, "0", "00000"}, TimeLimitCase{0, "-1", "000-1"},
                                         TimeLimitCase{-5, "-6", "000-6"}));

TEST_F(KeyWaitTest, CarrierLossEndsWithFive) {
  fake.line.dropCarrier(5000);
  EXPECT_EQ(WaitForEnd(), exit_code::kCarrierLost);
  EXPECT_EQ(fake.line.sent(), kCarrierLost + "\r\n");
  EXPECT_EQ(screen.rowTextTrimmed(1), "CARRIER LOST!");
  EXPECT_EQ(screen.cell(1, 1).attribute, 0x0E);  // bright yellow
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(fake.clock.milliseconds(), 5000);
  EXPECT_TRUE(fake.clock.pauses().empty());
}

TEST_F(KeyWaitTest, LocalSessionIgnoresTheLine) {
  session.commPort = 0;
  fake.line.type("r").dropCarrier();
  fake.keyboard.press("k", 1000);

  WaitKey(caller);

  EXPECT_EQ(session.lastKey, 'k');
  EXPECT_TRUE(session.keyFromLocalKeyboard);
  for (const Registers& r : fake.line.calls()) {
    EXPECT_EQ(r.ah(), 0x03);  // asked, never received from
    EXPECT_EQ(r.dx, 0xFFFF);
  }
  EXPECT_EQ(screen.rowTextTrimmed(1), "");
}

struct LocalKeyCase {
  uint8_t port;
  int16_t idleAfter;
};

class LocalKeyTest : public KeyWaitTest, public testing::WithParamInterface<LocalKeyCase> {};

// A local key resets the idle count only in a local session.
TEST_P(LocalKeyTest, ResetsIdleOnlyWhenLocal) {
  session.commPort = GetParam().port;
  session.idleMinutes = 2;
  fake.keyboard.press("b");

  WaitKey(caller);

  EXPECT_EQ(session.lastKey, 'b');
  EXPECT_TRUE(session.keyFromLocalKeyboard);
  EXPECT_EQ(session.idleMinutes, GetParam().idleAfter);
  EXPECT_EQ(screen.rowTextTrimmed(1), "");  // a local key is not echoed by the wait
}

INSTANTIATE_TEST_SUITE_P(Sessions, LocalKeyTest, testing::Values(LocalKeyCase{1, 2}, LocalKeyCase{0, 0}));

// The sysop typing does not keep a remote caller on.
TEST_F(KeyWaitTest, SysopTypingIdlesRemote) {
  for (int i = 0; i < 5; ++i) fake.keyboard.press("x", i == 0 ? 30000 : kMinute);
  int keys = 0;
  EXPECT_EQ(ExitCodeOf([&] {
              for (;;) {
                WaitKey(caller);
                ++keys;
              }
            }),
            exit_code::kTimeLimit);
  EXPECT_EQ(keys, 4);
  EXPECT_EQ(fake.clock.milliseconds(), kFirstMinuteChange + 3 * kMinute + 3000);
}

// The sysop typing keeps a local session on.
TEST_F(KeyWaitTest, SysopTypingKeepsLocal) {
  session.commPort = 0;
  for (int i = 0; i < 5; ++i) fake.keyboard.press("x", i == 0 ? 30000 : kMinute);
  for (int i = 0; i < 5; ++i) WaitKey(caller);
  EXPECT_EQ(session.idleMinutes, 0);
  EXPECT_EQ(session.minutesLeft, 56);
  EXPECT_EQ(fake.line.sent(), "");
}

struct SysopMinutesCase {
  int16_t start;
  uint8_t scanCode;
  int16_t expected;
  std::string digits;
};

class SysopMinutesTest : public KeyWaitTest, public testing::WithParamInterface<SysopMinutesCase> {};

// The sysop's keys change the minutes left within the limits.
TEST_P(SysopMinutesTest, StaysWithinTheLimits) {
  session.minutesLeft = GetParam().start;
  fake.keyboard.pressExtended(GetParam().scanCode).press("x");

  WaitKey(caller);

  EXPECT_EQ(session.lastKey, 'x');  // the arrow itself delivered nothing
  EXPECT_EQ(session.minutesLeft, GetParam().expected);
  EXPECT_EQ(caller.minutesLeftText(), std::to_string(GetParam().expected));
  EXPECT_EQ(StatusDigits(), GetParam().digits);
  EXPECT_EQ(fake.line.sent(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SysopMinutesTest,
    testing::Values(SysopMinutesCase{29999, kUp, 30000, "30000"}, SysopMinutesCase{30000, kUp, 30000, "30000"},
                    SysopMinutesCase{41, 0x68, 42, "00042"},        // Alt-F1
                    SysopMinutesCase{30000, 0x68, 30000, "30000"},  // Alt-F1
                    SysopMinutesCase{1, kDown, 0, "00000"}, SysopMinutesCase{0, kDown, 0, "00000"},
                    SysopMinutesCase{10, 0x70, 9, "00009"},  // Alt-F9
                    SysopMinutesCase{0, 0x70, 0, "00000"},
                    // Drop-file values outside the limits are pulled back to them.
                    SysopMinutesCase{30005, kUp, 30000, "30000"}, SysopMinutesCase{-3, kDown, 0, "00000"}));

TEST_F(KeyWaitTest, ZeroEndsAtTheNextMinute) {
  session.minutesLeft = 0;
  fake.keyboard.pressExtended(kDown);
  EXPECT_EQ(WaitForEnd(), exit_code::kTimeLimit);
  EXPECT_EQ(fake.line.sent(), "\r\n" + kTimeLimit + "\r\n");
  EXPECT_EQ(fake.clock.milliseconds(), kFirstMinuteChange + 3000);
}

// Alt-C delivers a dot that is not a local key.
TEST_F(KeyWaitTest, AltCIsADot) {
  fake.keyboard.pressExtended(kAltC);
  WaitKey(caller);
  EXPECT_EQ(session.lastKey, '.');
  EXPECT_FALSE(session.keyFromLocalKeyboard);
  EXPECT_EQ(fake.idler.calls(), 0);
}

TEST_F(KeyWaitTest, OtherExtendedKeysAreIgnored) {
  fake.keyboard.pressExtended(0x3B).pressExtended(0x63).pressExtended(0x43).press("x");  // F1, 'c', F9
  WaitKey(caller);
  EXPECT_EQ(session.lastKey, 'x');
  EXPECT_EQ(session.minutesLeft, 60);
  EXPECT_EQ(fake.line.sent(), "");
}

// A local key takes the place of a remote one in the same pass.
TEST_F(KeyWaitTest, LocalKeyWinsThePass) {
  fake.line.type("r", 1000);
  fake.keyboard.press("k", 1000);
  WaitKey(caller);
  EXPECT_EQ(session.lastKey, 'k');
  EXPECT_TRUE(session.keyFromLocalKeyboard);
  EXPECT_EQ(screen.rowTextTrimmed(1), "r");  // shown, then lost
}

struct AltHCase {
  const char* name;
  int hangUpAfterAttempts;
  std::string sent;
  int exitCode;  // 0: the wait goes on and takes the next key
};

class AltHTest : public KeyWaitTest, public testing::WithParamInterface<AltHCase> {};

// Alt-H hangs up, and the next pass sees whether the carrier went.
TEST_P(AltHTest, HangUpSeenNextPass) {
  fake.line.hangUpAfterAttempts = GetParam().hangUpAfterAttempts;
  fake.keyboard.pressExtended(kAltH).press("x", 1000);

  if (GetParam().exitCode == 0) {
    WaitKey(caller);
    EXPECT_EQ(session.lastKey, 'x');
    EXPECT_EQ(screen.rowTextTrimmed(1), "+++ATH0");
  } else {
    EXPECT_EQ(WaitForEnd(), GetParam().exitCode);
    EXPECT_EQ(screen.rowTextTrimmed(1), "CARRIER LOST!");
  }
  EXPECT_EQ(fake.line.sent(), GetParam().sent);
  EXPECT_TRUE(fake.line.dtr());
}

INSTANTIATE_TEST_SUITE_P(
    Modems, AltHTest,
    testing::Values(AltHCase{"DropsOnDtr", 0, kCarrierLost + "\r\n", exit_code::kCarrierLost},
                    AltHCase{"DropsAfterSecondAttempt", 2, kAttempt + kAttempt + kCarrierLost + "\r\n",
                             exit_code::kCarrierLost},
                    AltHCase{"NeverDrops", -1, kAttempt + kAttempt + kAttempt + "+++ATH0", 0}),
    [](const testing::TestParamInfo<AltHCase>& info) { return info.param.name; });

// ReadLine echoes in lower case and keeps the case typed.
TEST_F(KeyWaitTest, ReadLineEchoesLowerCase) {
  fake.line.type("ABC\r");
  EXPECT_EQ(ReadLine(caller, 5), "ABC");
  EXPECT_EQ(fake.line.sent(), "abc\x1b[0m\r\n");
  // Locally each remote character stands on a line of its own, in the case typed.
  EXPECT_EQ(screen.rowTextTrimmed(1), "A");
  EXPECT_EQ(screen.rowTextTrimmed(2), "B");
  EXPECT_EQ(screen.rowTextTrimmed(3), "C");
  EXPECT_EQ(screen.cursorRow(), 5);
}

TEST_F(KeyWaitTest, ReadLineStopsAtTheMaximum) {
  fake.line.type("ABCDEFG\r");
  EXPECT_EQ(ReadLine(caller, 5), "ABCDE");
  EXPECT_EQ(fake.line.sent(), "abcde\x1b[0m\r\n");
}

// A line from the local keyboard echoes on both channels.
TEST_F(KeyWaitTest, ReadLineLocalEchoesBoth) {
  fake.keyboard.press("Hi\r");
  EXPECT_EQ(ReadLine(caller, 5), "Hi");
  EXPECT_EQ(fake.line.sent(), "hi\x1b[0m\r\n");
  EXPECT_EQ(screen.rowTextTrimmed(1), "hi");
}

TEST_F(KeyWaitTest, ReadLineBackspace) {
  fake.line.type("\bA\b\bB\x1b\r");  // the escape is taken like any other key
  EXPECT_EQ(ReadLine(caller, 5), "B\x1b");
  EXPECT_EQ(fake.line.sent(), "a\b \bb\x1b\x1b[0m\r\n");
}

TEST_F(KeyWaitTest, ReadLineTakesAltCAsADot) {
  fake.keyboard.pressExtended(kAltC);
  fake.line.type("\r", 1000);
  EXPECT_EQ(ReadLine(caller, 5), ".");
  EXPECT_EQ(fake.line.sent(), ".\x1b[0m\r\n");
  EXPECT_EQ(screen.rowTextTrimmed(1), "");  // the dot went to the remote side only
}

class PressEnterTest : public KeyWaitTest, public testing::WithParamInterface<bool> {};

TEST_P(PressEnterTest, IgnoresEveryKeyButEnter) {
  session.ansi = GetParam();
  fake.line.type(" x.\b");
  fake.keyboard.pressExtended(kAltC).press("q\x1b", 1000);
  fake.line.type("\r", 2000);  // alone in its pass: a local key in the same pass would take its place

  PressEnter(caller);

  const std::string prompt = GetParam() ? "\x1b[37;1mPress ENTER to continue...\x1b[0m" : "Press ENTER to continue...";
  EXPECT_EQ(fake.line.sent(), prompt + "\r\n");
  EXPECT_FALSE(FossilCharReady(fake.platform, 1));
  EXPECT_TRUE(fake.keyboard.exhausted());
}

INSTANTIATE_TEST_SUITE_P(AnsiFlag, PressEnterTest, testing::Bool());

struct EchoCase {
  bool fromLocalKeyboard;
  uint8_t key;
  std::string sent;
  uint8_t glyphShown;  // at the cursor where the echo began
};

class EchoKeyTest : public KeyWaitTest, public testing::WithParamInterface<EchoCase> {};

TEST_P(EchoKeyTest, EchoesInLowerCaseWithALineEnd) {
  session.lastKey = GetParam().key;
  session.keyFromLocalKeyboard = GetParam().fromLocalKeyboard;
  screen.moveCursor(5, 3);

  EchoKey(caller);

  EXPECT_EQ(fake.line.sent(), GetParam().sent);
  EXPECT_EQ(screen.cell(5, 3).glyph, GetParam().glyphShown);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cursorRow(), 4);
}

// A remote key is already on the local screen from the wait: only the line end follows.
INSTANTIATE_TEST_SUITE_P(Sources, EchoKeyTest,
                         testing::Values(EchoCase{true, 'Q', "q\r\n", 'q'}, EchoCase{false, 'Q', "q\r\n", ' '},
                                         EchoCase{true, '7', "7\r\n", '7'}));

}  // namespace
