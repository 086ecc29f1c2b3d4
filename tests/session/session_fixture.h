#pragma once
// Shared pieces of the session tests: a door on the fake machine in a fresh directory and
// the screens as the caller receives them.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door.h"
#include "fakes/fake_platform.h"
#include "fakes/record_bytes.h"
#include "machine/program_end.h"
#include "session/door_screens.h"

// The exit code of the end the body runs into: a ProgramEnd's code or a run-time error's
// number. Fails the test when the body returns.
inline int EndCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.code;
  } catch (const RunTimeError& error) {
    return error.code;
  }
  ADD_FAILURE() << "the run did not end";
  return -1;
}

// A remote caller on COM1 with ANSI, bound to nothing yet, in a fresh current directory.
// The clock's minute is taken as seen, so no minute passes before the first change.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    door.session.commPort = 1;
    door.session.ansi = true;
    door.session.callerName = "John Smith";
    door.session.minutesLeft = 42;
    door.session.lastClockMinute = static_cast<uint16_t>(fake.clock.now().minute);
  }

  TemporaryDirectory directory;
  FakePlatform fake;
  Door door{fake.platform};
};
