/*
 * Drives the door log through its free functions and compares the resulting ZGAME.LOG byte for
 * byte. The log's state outlives a single call: starting it supplies clock, node and mode, and
 * later events use whatever is set at that moment.
 */
#include "data/door_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fakes/fake_platform.h"

namespace {

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class DoorLogTest : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the log is stopped while its clock and directory
  // still exist.
  ~DoorLogTest() override { StopDoorLog(); }
  TemporaryDirectory directory;
  FakeClock clock;  // 7 March 1996, 09:05:03
};

// Each event is one stamped line, appended to what is there.
TEST_F(DoorLogTest, OneStampedLinePerEvent) {
  {
    // Closed before logging starts, so the earlier line is already in the file when the log
    // appends.
    FILE* earlier = std::fopen(InTestDirectory("ZGAME.LOG").c_str(), "wb");
    std::fputs("an earlier run\n", earlier);
    std::fclose(earlier);
  }
  // Node 0 is shown as a dash in the expected line.
  StartDoorLog(clock, 0, "draw");
  LogEvent("start");
  SetDoorLogNode(12);
  SetDoorLogMode("config");
  clock.advance(3600 * 1000);
  LogEvent("end: exit 0, done");

  EXPECT_EQ(FileText("ZGAME.LOG"),
            "an earlier run\n"
            "1996-03-07 09:05:03 - draw start\n"
            "1996-03-07 10:05:03 12 config end: exit 0, done\n");
  EXPECT_FALSE(DoorLogFailed());
}

TEST_F(DoorLogTest, Cp437NameAsUtf8) {
  // In code page 437, 0x81 is u-umlaut, 0xC9 a box corner and 0xE9 a capital theta, which take
  // two, three and two bytes in UTF-8.
  StartDoorLog(clock, 3, "door");
  LogEvent("session start: J\x81rgen \xc9t\xe9, 20 minutes, port 1");

  EXPECT_EQ(FileText("ZGAME.LOG"), "1996-03-07 09:05:03 3 door session start: J\xc3\xbcrgen \xe2\x95\x94t\xce\x98, 20 minutes, port 1\n");
}

// Nothing is written before the log starts or after it stops.
TEST_F(DoorLogTest, OnlyWhileStarted) {
  LogEvent("before");
  StartDoorLog(clock, 1, "door");
  StopDoorLog();
  LogEvent("after");

  // Starting alone creates no file, and dropped events do not count as failures.
  EXPECT_FALSE(std::filesystem::exists(InTestDirectory("ZGAME.LOG")));
  EXPECT_FALSE(DoorLogFailed());
}

// A log that cannot be written is only reported.
TEST_F(DoorLogTest, UnwritableLogIsReported) {
  // A directory under the log's name makes opening it for writing fail.
  std::filesystem::create_directory(InTestDirectory("ZGAME.LOG"));
  StartDoorLog(clock, 1, "door");
  LogEvent("session start: Test Caller, 20 minutes, port 1");

  EXPECT_TRUE(DoorLogFailed());
  EXPECT_TRUE(std::filesystem::is_directory(InTestDirectory("ZGAME.LOG")));
}

}  // namespace
