// A door directory opened at a path, without changing into it: DOS names resolve under the
// path by the same rules as in the current directory, and the process stays where it was.

#include "host/host_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "host/file_system.h"

namespace {

TEST(HostDirectory, ResolvesUnderItsRoot) {
  TemporaryDirectory node;
  WriteFileBytes("Tickets.Dat", {1});
  WriteFileBytes("userdata.dat", {2});
  HostDirectory directory(node.path());
  const std::string here = CurrentDirectory();
  struct Case {
    const char* dosName;
    std::string path;
  };
  const Case cases[] = {
      {"Tickets.Dat", node.path() + "/Tickets.Dat"},
      {"USERDATA.DAT", node.path() + "/userdata.dat"},
      {"winners.log", node.path() + "/WINNERS.LOG"},
      {"/elsewhere/door.sys", "/elsewhere/DOOR.SYS"},
  };
  for (const Case& c : cases) EXPECT_EQ(directory.resolve(c.dosName), c.path) << c.dosName;

  directory.open("bankbook.dat", OpenMode::kCreate)->close();
  directory.rename("BANKBOOK.DAT", "deposit.dat");
  EXPECT_TRUE(directory.isRegularFile("DEPOSIT.DAT"));
  EXPECT_EQ(ReadFileBytes(node.path() + "/DEPOSIT.DAT"), std::vector<uint8_t>{});
  EXPECT_EQ(CurrentDirectory(), here);
}

// Put in use, it is where every DosFile and file call of the program goes; the one before
// it comes back when it ends.
TEST(HostDirectory, InUseWhileScoped) {
  TemporaryDirectory node;
  TemporaryDirectory other;
  HostDirectory directory(node.path());
  {
    ScopedDoorDirectory inUse(directory);
    CreateFileHolding("GAMEDATA.DAT", std::vector<uint8_t>{7});
  }
  CreateFileHolding("GAMEDATA.DAT", std::vector<uint8_t>{8});
  EXPECT_EQ(ReadFileBytes(node.path() + "/GAMEDATA.DAT"), std::vector<uint8_t>{7});
  EXPECT_EQ(ReadFileBytes(other.path() + "/GAMEDATA.DAT"), std::vector<uint8_t>{8});
}

}  // namespace
