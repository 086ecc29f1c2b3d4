#pragma once
// Shared pieces of the session tests: a door on the fake machine in a fresh directory, the
// records of the files written out byte by byte, and the screens as the caller receives
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door.h"
#include "fakes/fake_platform.h"
#include "platform/program_end.h"
#include "session/door_screens.h"

using Bytes = std::vector<uint8_t>;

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

inline void AppendInt32(Bytes& bytes, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

// A length byte, the text, zeros up to the capacity.
inline void AppendCounted(Bytes& bytes, const std::string& text, size_t capacity) {
  const size_t start = bytes.size();
  bytes.resize(start + 1 + capacity, 0);
  bytes[start] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start + 1));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// USERDATA.DAT record: name, then timeSpent, timeWon, kbSpent, kbWon, timeBalance, kbBalance.
inline Bytes LotteryRecordBytes(const std::string& name, std::vector<int32_t> numbers = {0, 0, 0, 0, 0, 0}) {
  Bytes bytes;
  AppendCounted(bytes, name, 35);
  for (int32_t n : numbers) AppendInt32(bytes, n);
  return bytes;
}

// DEPOSIT.DAT record: the name at 0, balances at 40 and 44; every byte the door does not
// interpret carries `filler` plus its offset, so a changed byte shows.
inline Bytes BankRecordBytes(const std::string& name, int32_t timeBalance, int32_t kbBalance, uint8_t filler = 0x40) {
  Bytes bytes(151);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(filler + i);
  bytes[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  Bytes balances;
  AppendInt32(balances, timeBalance);
  AppendInt32(balances, kbBalance);
  std::copy(balances.begin(), balances.end(), bytes.begin() + 40);
  return bytes;
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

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
