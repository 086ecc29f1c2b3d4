#include "caller/message_hold.h"

#include <gtest/gtest.h>

#include "caller/caller.h"
#include "caller/door_output.h"
#include "fakes/fake_platform.h"

namespace {

// The line before the end stays a few seconds, or less when a key or a hang-up comes; the
// key is left unread.
TEST(MessageHold, SecondsOrAKeyOrAHangUp) {
  struct Case {
    const char* what;
    uint8_t port;
    std::function<void(FakePlatform&)> script;
    int64_t heldMs;
  };
  const Case cases[] = {
      {"nothing comes", 1, [](FakePlatform&) {}, kMessageHoldMs},
      {"the caller types", 1, [](FakePlatform& fake) { fake.line.type("x", 700); }, 700},
      {"the caller hangs up", 1, [](FakePlatform& fake) { fake.line.dropCarrier(1200); }, 1200},
      {"the sysop presses a key", 1, [](FakePlatform& fake) { fake.keyboard.press("a", 400); }, 400},
      {"a local session", 0, [](FakePlatform& fake) { fake.keyboard.press("a", 900); }, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fake;
    Caller caller(fake.platform);
    caller.session.commPort = c.port;
    c.script(fake);

    HoldMessage(caller);

    EXPECT_EQ(fake.clock.milliseconds(), c.heldMs);
    EXPECT_EQ(fake.line.sent(), "");
  }
}

// The line is pushed out before the hold starts: a DOS door's words were on the wire at
// once, and here the line's buffer would otherwise keep them until the door idles.
TEST(MessageHold, SentBeforeTheHold) {
  FakePlatform fake;
  Caller caller(fake.platform);
  caller.session.commPort = 1;
  SendLine(caller, "Bye");

  HoldMessage(caller);

  EXPECT_EQ(fake.idler.flushes(), (std::vector<FakeIdle::Flush>{{5, 0}}));
  EXPECT_EQ(fake.clock.milliseconds(), kMessageHoldMs);
}

}  // namespace
