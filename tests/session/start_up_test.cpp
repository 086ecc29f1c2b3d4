#include "session/start_up.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "session_fixture.h"

namespace {

const Bytes kFreshCounters = {0, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0, 0xE8, 0x03, 0, 0};

// ZGAME.CFG: weekly Pick 3 on Wednesday, monthly Pick 3 on the 9th, daily Pick 3 at 5
// minutes and 20 KBytes with a prize of 500 minutes and 1000 KBytes; everything else 0.
Bytes ConfigBytes() {
  Bytes bytes = Cat({{3, 9, 0, 0, 0, 0}, Le32(5), Le32(20), Le32(500), Le32(1000)});
  bytes.resize(118, 0);
  return bytes;
}

enum class Mode { kDoor, kConfigure, kDraw };

struct ModeCase {
  const char* argument;
  bool configPresent;
  Mode expected;
};

class StartUpTest : public ::testing::Test {
 protected:
  int run(std::string_view argument) {
    return EndCodeOf([&] { StartUp(door, argument); });
  }

  TemporaryDirectory directory;
  FakePlatform fake;
  Door door{fake.platform};
};

// The first argument chooses the mode, and only the door and the dialog create the counters.
// Each mode shows itself without a caller: the door stops at the missing drop file (exit 0),
// the dialog waits for local keys that never come (the fake keyboard ends the run as by
// Ctrl-Break), and the draw run finds no GAMEDATA.DAT, which it never creates (error 2).
TEST_F(StartUpTest, FirstArgumentIsTheMode) {
  const ModeCase cases[] = {
      {"", true, Mode::kDoor},           {"/P", true, Mode::kDraw},      {"/p", true, Mode::kDraw},
      {"/P", false, Mode::kDraw},        {"/C", true, Mode::kConfigure}, {"/c", true, Mode::kConfigure},
      {"", false, Mode::kConfigure},     {"/P2", true, Mode::kDoor},     {"-P", true, Mode::kDoor},
      {"/P2", false, Mode::kConfigure},  {"/C ", true, Mode::kDoor},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(std::string("argument \"") + c.argument + "\", ZGAME.CFG " + (c.configPresent ? "present" : "missing"));
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    if (c.configPresent) WriteFileBytes("ZGAME.CFG", ConfigBytes());

    const int code = EndCodeOf([&] { StartUp(fresh, c.argument); });

    EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Bytes{});
    EXPECT_TRUE(PathExists("TICKETS.DAT"));
    const auto& notes = machine.console.sysopNotes();
    const bool door = std::find(notes.begin(), notes.end(), "Error.  DORINFO1.DEF is missing!") != notes.end();
    switch (c.expected) {
      case Mode::kDoor:
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(door);
        EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), kFreshCounters);
        break;
      case Mode::kConfigure:
        EXPECT_EQ(code, exit_code::kCtrlBreak);
        EXPECT_FALSE(door);
        EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), kFreshCounters);
        break;
      case Mode::kDraw:
        EXPECT_EQ(code, dos_error::kFileNotFound);
        EXPECT_FALSE(door);
        EXPECT_FALSE(PathExists("GAMEDATA.DAT"));
        break;
    }
    EXPECT_EQ(fresh.counters, (c.expected == Mode::kDraw ? RaffleCounters{0, 0, 0, 0} : RaffleCounters{0, 0, 1000, 1000}));
  }
}

// A draw run ends with exit 0 and leaves the counters alone.
TEST_F(StartUpTest, DrawRunKeepsCounters) {
  const Bytes counters = {3, 0, 0, 0, 1, 0, 0, 0, 0xEB, 0x03, 0, 0, 0xE9, 0x03, 0, 0};
  WriteFileBytes("GAMEDATA.DAT", counters);
  // Counters are reset only on a raffle's draw day, and with an all-zero configuration
  // Thursday the 7th is none. Two raffle numbers and 19 digits are drawn.
  fake.random.script(std::vector<uint32_t>(21, 0));

  EXPECT_EQ(run("/P"), 0);

  EXPECT_EQ(ReadFileBytes("GAMEDATA.DAT"), counters);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Bytes{});
  EXPECT_EQ(door.config, GameConfig{});
}

// Stored configuration and counters are loaded, and an existing ticket file is kept.
TEST_F(StartUpTest, LoadsStoredFiles) {
  WriteFileBytes("ZGAME.CFG", ConfigBytes());
  WriteFileBytes("GAMEDATA.DAT", {7, 0, 0, 0, 2, 0, 0, 0, 0xEF, 0x03, 0, 0, 0xEA, 0x03, 0, 0});
  const Bytes tickets(57 + 10, 0x33);
  WriteFileBytes("TICKETS.DAT", tickets);

  EXPECT_EQ(run(""), 0);  // the door, stopped at the missing drop file

  EXPECT_EQ(door.config.weeklyPick3Day, 3);
  EXPECT_EQ(door.config.monthlyPick3Date, 9);
  EXPECT_EQ(door.config.price(GameKind::DailyPick3), (PriceEntry{5, 20, 500, 1000}));
  EXPECT_EQ(door.config.price(GameKind::MonthlyRaffle), PriceEntry{});
  EXPECT_EQ(door.counters, (RaffleCounters{7, 2, 1007, 1002}));
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), tickets);
}

TEST_F(StartUpTest, ShortFileIsAReadError) {
  struct Case {
    const char* file;
    size_t length;
  };
  for (const Case& c : {Case{"ZGAME.CFG", 117}, Case{"ZGAME.CFG", 0}, Case{"GAMEDATA.DAT", 15}, Case{"GAMEDATA.DAT", 0}}) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.length) + " bytes");
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    if (std::string(c.file) != "ZGAME.CFG") WriteFileBytes("ZGAME.CFG", ConfigBytes());
    WriteFileBytes(c.file, Bytes(c.length, 1));

    EXPECT_EQ(EndCodeOf([&] { StartUp(fresh, ""); }), dos_error::kReadError);
    EXPECT_EQ(ReadFileBytes(c.file), Bytes(c.length, 1));
  }
}

// A file that cannot be created ends the run with access denied.
TEST_F(StartUpTest, CannotCreateIsAccessDenied) {
  for (const char* name : {"TICKETS.DAT", "GAMEDATA.DAT"}) {
    SCOPED_TRACE(name);
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    WriteFileBytes("ZGAME.CFG", ConfigBytes());
    std::filesystem::create_directory(InTestDirectory(name));  // in the way of the file, for root as well

    EXPECT_EQ(EndCodeOf([&] { StartUp(fresh, ""); }), dos_error::kAccessDenied);
  }
}

// A configuration without read rights ends the run with access denied.
TEST_F(StartUpTest, UnreadableConfigDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteFileBytes("ZGAME.CFG", ConfigBytes());
  chmod(InTestDirectory("ZGAME.CFG").c_str(), 0);

  EXPECT_EQ(run(""), dos_error::kAccessDenied);
}

// ZGAME.CFG is only read at start-up, so a sysop may protect it against writing.
TEST_F(StartUpTest, ProtectedConfigLoads) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  WriteFileBytes("ZGAME.CFG", ConfigBytes());
  ASSERT_EQ(chmod(InTestDirectory("ZGAME.CFG").c_str(), 0444), 0);

  EXPECT_EQ(run(""), 0);  // the door, stopped at the missing drop file

  EXPECT_EQ(door.config.price(GameKind::DailyPick3), (PriceEntry{5, 20, 500, 1000}));
}

}  // namespace
