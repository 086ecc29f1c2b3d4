#pragma once
// A caller on line for the player screens: a door on the fake machine in a temporary
// directory, and record bytes built by hand (never by the codecs under test).

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "door.h"
#include "fakes/fake_platform.h"
#include "fakes/record_bytes.h"

inline std::string Line(std::string_view text) { return std::string(text) + "\r\n"; }

inline const std::string kClear = "\x1b[0m\x1b[2J\x1b[H\r\n";
inline const std::string kPressEnter = "\x1b[37;1mPress ENTER to continue...\x1b[0m\r\n";
inline const std::string kRule79(79, '\xc4');

class GamesTest : public ::testing::Test {
 protected:
  GamesTest() {
    door.session.commPort = 1;
    door.session.ansi = true;
    door.session.callerName = "John Doe";
    door.session.minutesLeft = 42;
    door.session.lastClockMinute = 5;  // the fake clock starts at 09:05:03
    door.session.securityLevel = 20;
    door.lottery.name = "John Doe";
  }

  void type(std::string_view keys) { fake.line.type(keys); }
  const std::string& sent() const { return fake.line.sent(); }
  void setBank(const Bytes& record, int32_t index) {
    std::copy(record.begin(), record.end(), door.bank.raw.begin());
    door.bankIndex = index;
  }
  static Bytes file(const std::string& name) { return ReadFileBytes(name); }
  static void writeFile(const std::string& name, const Bytes& bytes) { WriteFileBytes(name, bytes); }

  TemporaryDirectory directory;
  FakePlatform fake;
  Door door{fake.platform};
};
