// The built door as a multi-node BBS starts it: the drop file in a node directory of the
// BBS, the data files in a door directory of their own, the node on the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "e2e/harness.h"
#include "fakes/record_bytes.h"
#include "session/door_screens.h"
#include "zgame_version.h"

namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(ZGAME_SOURCE_DIR) + "/tests/session/fixtures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under `root`, by its path below it.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[std::filesystem::relative(entry.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

const std::string kDorinfo =
    "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nPETE\r\nROSS\r\nSpringfield\r\n1\r\n20\r\n33\r\n";

// A BBS whose node directories hold the drop files, and a door directory apart from it
// with the door's files and bank accounts for the callers of the samples.
class MultiNodeE2e : public ::testing::Test {
 protected:
  MultiNodeE2e() {
    door.write("ZGAME.CFG", Cat({{3, 9, 5, 15, 0, 28}, Zeros(112)}));
    door.write("GAMEDATA.DAT", CounterBytes(7, 3, 1007, 1003));
    door.write("TICKETS.DAT", "");
    door.write("DEPOSIT.DAT", Cat({BankBytes("John Doe", 90, 900, 0x5a, 0), BankBytes("Mary Ann Smith", 9, 90, 0x5b, 0),
                                   BankBytes("Pete Ross", 1, 10, 0x5c, 0)}));
    std::filesystem::create_directory(bbs.file("node2"));
    std::filesystem::create_directory(bbs.file("node3"));
  }

  NodeDirectory bbs;
  NodeDirectory door;
};

// Each drop file format is read from the node directory, and the data from the door directory.
TEST_F(MultiNodeE2e, DropFileFromNodeDataFromDoor) {
  struct Case {
    const char* dropFile;
    std::string bytes;
    const char* callerName;
    const char* minutes;
  };
  const Case cases[] = {
      {"node2/DOOR32.SYS", Fixture("DOOR32.SYS"), "John Doe", "55"},
      {"node3/door.sys", Fixture("DOOR.SYS"), "Mary Ann Smith", "46"},
      {"node2/DORINFO2.DEF", kDorinfo, "Pete Ross", "33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropFile);
    bbs.write(c.dropFile, c.bytes);
    const auto bbsBefore = FilesUnder(bbs.path());
    door.write("USERDATA.DAT", "");  // each caller gets the first record

    // Started in the BBS's own directory, as a BBS runs its doors.
    CallerConnection caller(bbs.path(), {"--dropfile", c.dropFile, "--dir", door.path()});
    ASSERT_TRUE(caller.waitFor("Select:")) << caller.received() << caller.errors();
    EXPECT_EQ(caller.received(), BannerBytes() + kLoading + MenuBytes(c.minutes));
    caller.send("q");
    EXPECT_EQ(caller.wait(), 0) << caller.errors();

    EXPECT_EQ(door.readBytes("USERDATA.DAT"), AccountBytes(c.callerName));
    EXPECT_EQ(FilesUnder(bbs.path()), bbsBefore);
    std::filesystem::remove(bbs.file(c.dropFile));
  }
}

// Node 3 reads DORINFO3.DEF from the door directory.
TEST_F(MultiNodeE2e, NodeThreeReadsDorinfo3) {
  door.write("DORINFO1.DEF", kDorinfo);  // node 1's caller, who must not be served
  door.write("DORINFO3.DEF", std::string(kDorinfo).replace(kDorinfo.find("PETE\r\nROSS"), 10, "JOHN\r\nDOE "));

  CallerConnection caller(door.path(), {"--node", "3"});
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received() << caller.errors();
  caller.send("q");
  EXPECT_EQ(caller.wait(), 0) << caller.errors();

  EXPECT_EQ(door.readBytes("USERDATA.DAT"), AccountBytes("John Doe"));
}

// Without its drop file the node names the missing file to the sysop.
TEST_F(MultiNodeE2e, MissingDropFileIsNamed) {
  door.write("DORINFO1.DEF", kDorinfo);
  const RunResult run = RunZgame(bbs.path(), {"--dir", door.path(), "--node", "2", "--dropfile", "node2/DOOR32.SYS"});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "Error.  " + bbs.path() + "/node2/DOOR32.SYS is missing!\n");
}

TEST_F(MultiNodeE2e, MissingDoorDirIsPathNotFound) {
  const RunResult run = RunZgame(bbs.path(), {"--dir", bbs.file("no-such-door"), "/P"});

  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.errors, "zgame: run-time error 3: " + bbs.file("no-such-door") + ": No such file or directory\n");
  EXPECT_EQ(FilesUnder(bbs.path()), (std::map<std::string, std::string>{}));
}

// Help, version and usage errors answer without touching a file.
TEST(CommandLineE2e, HelpVersionAndUsageTouchNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    std::string errors;
  };
  NodeDirectory probe;
  const std::string usage = RunZgame(probe.path(), {"--help"}).output;
  ASSERT_EQ(usage.rfind("Usage: zgame [--dir DIR] [--node N] [--dropfile FILE] [--remote] [/P | /C]\n", 0), 0u) << usage;
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"/P", "--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, std::string("zgame ") + kZgameVersion + "\n", ""},
      {{"--word"}, 64, "", "zgame: unknown option --word\n" + usage},
      {{"/C", "--node", "0"}, 64, "", "zgame: option --node needs a number from 1 to 65535, not 0\n" + usage},
      {{"--dir"}, 64, "", "zgame: option --dir needs a value\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    NodeDirectory empty;
    const RunResult run = RunZgame(empty.path(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
  }
}

}  // namespace
