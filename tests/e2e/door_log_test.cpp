// The built door's ZGAME.LOG as the sysop of a multi-node BBS reads it, and the caller who
// enters a door that has no ZGAME.CFG yet.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fakes/record_bytes.h"

namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(ZGAME_SOURCE_DIR) + "/tests/session/fixtures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The log's lines without their stamps; a line without a whole stamp stays as it is, so
// the comparison shows it.
std::vector<std::string> LogEvents(const NodeDirectory& door) {
  static const std::regex kStamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
  std::vector<std::string> events;
  for (const std::string& line : OutputLines(door.read("ZGAME.LOG"))) {
    std::smatch stamp;
    events.push_back(std::regex_search(line, stamp, kStamp) ? stamp.suffix().str() : line);
  }
  return events;
}

const std::string kNotSetUpNote = "note: Error.  ZGAME.CFG is missing: run zgame /C in the door directory.";

// The fixture's DOOR32.SYS caller (John Doe on node 4, telnet) with one line changed.
std::string Door32With(int line, const std::string& value) {
  std::string bytes = Fixture("DOOR32.SYS");
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = bytes.find("\r\n", start) + 2;
  return bytes.replace(start, bytes.find("\r\n", start) - start, value);
}

class DoorLogE2e : public ::testing::Test {
 protected:
  DoorLogE2e() {
    door.write("GAMEDATA.DAT", CounterBytes(7, 3, 1007, 1003));
    door.write("TICKETS.DAT", "");
    door.write("DEPOSIT.DAT", BankBytes("John Doe", 90, 900, 0x5a, 0));
    std::filesystem::create_directory(bbs.file("node4"));
  }
  void configure() const { door.write("ZGAME.CFG", Cat({{3, 9, 5, 15, 0, 28}, Zeros(112)})); }

  NodeDirectory bbs;
  NodeDirectory door;
};

// A remote caller of a door without ZGAME.CFG reads one line; the dialog never starts.
TEST_F(DoorLogE2e, UnconfiguredRemoteGetsOneLine) {
  struct Case {
    const char* name;
    const char* dropFile;
    std::string bytes;
    std::vector<std::string> arguments;
    const char* node;
  };
  const Case cases[] = {
      {"DOOR32.SYS over telnet", "node4/DOOR32.SYS", Fixture("DOOR32.SYS"), {}, "4"},
      {"DORINFO on COM1", "node4/DORINFO4.DEF",
       "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nTown\r\n1\r\n20\r\n33\r\n",
       {"--node", "4"}, "4"},
      {"DOOR.SYS on COM1", "node4/DOOR.SYS", Fixture("DOOR.SYS"), {}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeDirectory fresh;
    fresh.write("DEPOSIT.DAT", door.read("DEPOSIT.DAT"));
    bbs.write(c.dropFile, c.bytes);
    std::vector<std::string> arguments = {"--dropfile", c.dropFile, "--dir", fresh.path()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

    CallerConnection caller(bbs.path(), arguments);
    // The line stays a few seconds, or until a key.
    ASSERT_TRUE(caller.waitFor("Returning to the BBS...")) << caller.received();
    caller.send("x");
    EXPECT_EQ(caller.wait(), 0) << caller.errors();

    EXPECT_EQ(caller.received(), "\x1b[31;1mThis door is not set up yet.  Returning to the BBS...\x1b[0m\r\n");
    // Nothing made in the door directory but the log.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fresh.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DEPOSIT.DAT", "ZGAME.LOG"}));
    const std::string node = c.node;
    EXPECT_EQ(LogEvents(fresh),
              (std::vector<std::string>{node + " door " + kNotSetUpNote, node + " door end: exit 0, not set up"}));
    std::filesystem::remove(bbs.file(c.dropFile));
  }
}

// A run without options turns the caller away, and logs it too.
TEST_F(DoorLogE2e, PlainRunLogs) {
  door.write("DORINFO1.DEF",
             "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nTown\r\n1\r\n20\r\n33\r\n");

  CallerConnection caller(door.path());
  ASSERT_TRUE(caller.waitFor("Returning to the BBS...")) << caller.received();
  caller.send("\r");
  EXPECT_EQ(caller.wait(), 0) << caller.errors();

  EXPECT_EQ(caller.received(), "\x1b[31;1mThis door is not set up yet.  Returning to the BBS...\x1b[0m\r\n");
  EXPECT_EQ(caller.errors(), "Error.  ZGAME.CFG is missing: run zgame /C in the door directory.\n");
  EXPECT_FALSE(door.exists("ZGAME.CFG"));
  EXPECT_EQ(LogEvents(door), (std::vector<std::string>{"- door " + kNotSetUpNote, "- door end: exit 0, not set up"}));
}

// The system log's side of a test: a unix datagram socket in place of /dev/log.
class SystemLogReader {
 public:
  explicit SystemLogReader(const NodeDirectory& directory) : path_(directory.file("log.socket")) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "bind " << path_;
    setenv("ZGAME_TEST_SYSLOG_SOCKET", path_.c_str(), 1);
  }
  ~SystemLogReader() {
    unsetenv("ZGAME_TEST_SYSLOG_SOCKET");
    close(fd_);
  }
  // Every datagram that has arrived.
  std::vector<std::string> lines() const {
    std::vector<std::string> found;
    char buffer[2048];
    while (true) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0) break;
      found.emplace_back(buffer, static_cast<size_t>(n));
    }
    return found;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// A door directory that is not there: the sysop reads why in the system log, and the
// caller is told in one line that the lottery is not available now.
TEST_F(DoorLogE2e, MissingDoorDirectoryReachesTheSystemLog) {
  bbs.write("node4/DOOR32.SYS", Fixture("DOOR32.SYS"));
  const SystemLogReader systemLog(bbs);
  const std::string missing = bbs.file("no-such-door");

  CallerConnection caller(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", missing},
                          LineOptions{.binary = ZGAME_SYSLOG_SOCKET_BINARY});
  ASSERT_TRUE(caller.waitFor("Returning to the BBS...")) << caller.received();
  caller.send("\r");
  EXPECT_EQ(caller.wait(), 3) << caller.errors();

  EXPECT_EQ(caller.received(),
            "\x1b[31;1mThe lottery is not available now; the sysop has been told.  Returning to the BBS...\x1b[0m\r\n");
  const std::vector<std::string> lines = systemLog.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::regex_replace(lines[0], std::regex(R"(\[\d+\])"), "[pid]"),
            "<13>zgame[pid]: 4 door end: exit 3, run-time error 3: " + missing + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A door directory the door may not write: the log's lines go to the system log, the first
// saying why.
TEST_F(DoorLogE2e, UnwritableLogGoesToTheSystemLog) {
  configure();
  std::filesystem::create_directory(door.file("ZGAME.LOG"));
  const SystemLogReader systemLog(bbs);

  const RunResult run = RunBinary(ZGAME_SYSLOG_SOCKET_BINARY, bbs.path(), {"--dir", door.path(), "/P"});

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> lines = systemLog.lines();
  for (std::string& line : lines) line = std::regex_replace(line, std::regex(R"(\[\d+\])"), "[pid]");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "<13>zgame[pid]: could not write ZGAME.LOG: Is a directory");
  EXPECT_EQ(lines[1], "<13>zgame[pid]: - draw start");
  EXPECT_EQ(lines.back(), "<13>zgame[pid]: - draw end: exit 0, draw done");
}

// A caller the BBS hands over never reaches the dialog, even where the drop file says local
// (as Synchronet writes DOOR32.SYS for a standard-I/O door): the refusal on the local
// screen, which is the caller's there, and nothing written.
TEST_F(DoorLogE2e, LocalBbsCallerIsRefusedToo) {
  bbs.write("node4/DOOR32.SYS", Door32With(1, "0"));

  const RunResult run = RunZgame(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", door.path()});

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.output.find("This door is not set up yet.  Returning to the BBS..."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Choose:"), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, "Error.  ZGAME.CFG is missing: run zgame /C in the door directory.\n");
  EXPECT_FALSE(door.exists("ZGAME.CFG"));
  EXPECT_EQ(LogEvents(door), (std::vector<std::string>{"4 door " + kNotSetUpNote, "4 door end: exit 0, not set up"}));
}

// --remote: a caller marked local is served on the line, with the remote screens and no
// sysop's status line among them.
TEST_F(DoorLogE2e, RemoteOptionServesTheLine) {
  configure();
  bbs.write("node4/DOOR32.SYS", Door32With(1, "0"));

  CallerConnection caller(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", door.path(), "--remote"});
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  caller.send("q");
  EXPECT_EQ(caller.wait(), 0) << caller.errors();

  EXPECT_NE(caller.received().find("\x1b[36;1mDAZIZevude v1.0 - DADADadur Lottery Games"), std::string::npos);
  EXPECT_EQ(caller.received().find("Time Left:"), std::string::npos) << caller.received();
  EXPECT_NE(caller.received().find("Returning to the BBS"), std::string::npos) << caller.received();
}

// A drop file the BBS did not write whole is refused as a missing one is: nothing on the
// caller's line, the file and the line it lacks for the sysop.
TEST_F(DoorLogE2e, ShortDropFileIsRefused) {
  configure();
  const std::string door32 = Fixture("DOOR32.SYS");
  const std::string doorSys = Fixture("DOOR.SYS");
  const auto firstLines = [](const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = text.find("\r\n", end) + 2;
    return text.substr(0, end);
  };
  struct Case {
    const char* file;
    std::string bytes;
    const char* lacks;
  };
  const Case cases[] = {
      {"DOOR32.SYS", "", "line 1 (comm type)"},
      {"DOOR32.SYS", "2\r\n7\r\n", "line 3 (baud rate)"},
      {"door32.sys", firstLines(door32, 9), "line 10 (emulation)"},
      {"DOOR.SYS", firstLines(doorSys, 16), "line 19 (minutes left)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.lacks);
    const std::string dropFile = std::string("node4/") + c.file;
    bbs.write(dropFile, c.bytes);
    std::filesystem::remove(door.file("ZGAME.LOG"));

    CallerConnection caller(bbs.path(), {"--dropfile", dropFile, "--dir", door.path(), "--node", "4"});
    EXPECT_EQ(caller.wait(), 0) << caller.errors();

    const std::string line = "Error.  " + bbs.file(dropFile) + " lacks " + c.lacks + "!";
    EXPECT_EQ(caller.received(), "");
    EXPECT_EQ(caller.errors(), line + "\n");
    EXPECT_EQ(LogEvents(door), (std::vector<std::string>{"4 door note: " + line, "4 door end: exit 0, drop file short"}));
    std::filesystem::remove(bbs.file(dropFile));
  }
}

// A whole session with a purchase logs its start, and its end by quitting.
TEST_F(DoorLogE2e, SessionLogsStartAndQuit) {
  configure();
  bbs.write("node4/DOOR32.SYS", Fixture("DOOR32.SYS"));

  CallerConnection caller(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", door.path()});
  ASSERT_TRUE(caller.buyPick3AndQuit()) << caller.received();
  EXPECT_EQ(caller.wait(), 0) << caller.errors();

  EXPECT_EQ(door.read("TICKETS.DAT").size(), 57u);  // the purchase went through
  EXPECT_EQ(LogEvents(door), (std::vector<std::string>{"4 door session start: John Doe, 55 minutes, telnet",
                                                       "4 door end: exit 0, quit"}));
}

// The caller's line as the drop file gives it, and each ending by its own cause.
TEST_F(DoorLogE2e, LineAndEndingAsTheyWere) {
  configure();
  struct Case {
    const char* dropFile;
    std::string bytes;
    std::vector<std::string> options;
    const char* line;
  };
  const Case cases[] = {
      {"node4/DOOR32.SYS", Fixture("DOOR32.SYS"), {}, "telnet"},
      {"node4/DOOR32.SYS", Door32With(1, "1"), {}, "serial"},
      {"node4/DOOR32.SYS", Door32With(1, "0"), {"--remote"}, "local, on the standard streams by --remote"},
      {"node4/DORINFO4.DEF",
       "Test BBS\r\nSysop\r\nOne\r\nCOM2\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nTown\r\n1\r\n20\r\n55\r\n",
       {"--node", "4"}, "serial COM2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    bbs.write(c.dropFile, c.bytes);
    std::filesystem::remove(door.file("ZGAME.LOG"));
    std::vector<std::string> arguments = {"--dropfile", c.dropFile, "--dir", door.path()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    CallerConnection caller(bbs.path(), arguments);
    ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
    caller.hangUp();
    EXPECT_EQ(caller.wait(), 5) << caller.errors();

    EXPECT_EQ(LogEvents(door), (std::vector<std::string>{std::string("4 door session start: John Doe, 55 minutes, ") + c.line,
                                                         "4 door end: exit 5, carrier lost"}));
  }

  // A local session whose console input ends (the BBS's pty closed) is no Ctrl-Break.
  bbs.write("node4/DOOR32.SYS", Door32With(1, "0"));
  std::filesystem::remove(door.file("ZGAME.LOG"));
  const RunResult local = RunZgame(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", door.path()});
  EXPECT_EQ(local.exitCode, 255) << local.errors;
  EXPECT_EQ(LogEvents(door), (std::vector<std::string>{"4 door session start: John Doe, 55 minutes, local",
                                                       "4 door end: exit 255, end of the console's input"}));
}

TEST_F(DoorLogE2e, HangUpLogsCarrierLost) {
  configure();
  bbs.write("node4/DOOR32.SYS", Fixture("DOOR32.SYS"));

  CallerConnection caller(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", door.path(), "--node", "2"});
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  caller.hangUp();
  EXPECT_EQ(caller.wait(), 5) << caller.errors();

  // The command line's node wins over the drop file's.
  EXPECT_EQ(LogEvents(door), (std::vector<std::string>{"2 door session start: John Doe, 55 minutes, telnet",
                                                       "2 door end: exit 5, carrier lost"}));
}

// A run-time error reaches the log when standard error is the caller's line.
TEST_F(DoorLogE2e, RunTimeErrorReachesTheLog) {
  configure();
  bbs.write("node4/DOOR32.SYS", Door32With(9, "lots"));  // minutes left not a number

  CallerConnection caller(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", door.path(), "--node", "7"},
                          LineOptions{.binary = "", .doorSendBufferBytes = 0, .errorsOnLine = true});
  EXPECT_EQ(caller.wait(), 106);

  // The note is the sysop's: the caller's line carries none of it.
  EXPECT_EQ(caller.received().find("run-time error"), std::string::npos) << caller.received();
  const std::vector<std::string> events = LogEvents(door);
  ASSERT_EQ(events.size(), 1u) << door.read("ZGAME.LOG");
  EXPECT_EQ(events[0], "7 door end: exit 106, run-time error 106: " + bbs.file("node4/DOOR32.SYS") + ": not a number: lots");
}

// A sysop note reaches the log when the caller holds standard error.
TEST_F(DoorLogE2e, SysopNoteReachesTheLog) {
  configure();
  bbs.write("node4/DOOR32.SYS", Fixture("DOOR32.SYS"));
  std::filesystem::remove(door.file("DEPOSIT.DAT"));

  CallerConnection caller(bbs.path(), {"--dropfile", "node4/DOOR32.SYS", "--dir", door.path()},
                          LineOptions{.binary = "", .doorSendBufferBytes = 0, .errorsOnLine = true});
  ASSERT_TRUE(caller.waitFor("Returning to the BBS...")) << caller.received();
  caller.send("\r");
  EXPECT_EQ(caller.wait(), 0) << caller.received();

  // The caller reads that the lottery is not available, and nothing of the sysop's note.
  EXPECT_NE(caller.received().find("The lottery is not available now; the sysop has been told."), std::string::npos);
  EXPECT_EQ(caller.received().find("DEPOSIT.DAT"), std::string::npos) << caller.received();

  const std::vector<std::string> events = LogEvents(door);
  ASSERT_EQ(events.size(), 3u) << door.read("ZGAME.LOG");
  EXPECT_EQ(events[0], "4 door session start: John Doe, 55 minutes, telnet");
  EXPECT_EQ(events[1].rfind("4 door note: ", 0), 0u) << events[1];
  EXPECT_NE(events[1].find("DEPOSIT.DAT"), std::string::npos) << events[1];
  EXPECT_EQ(events[2], "4 door end: exit 0, DEPOSIT.DAT missing");
}

// A log that cannot be written leaves the run as it was.
TEST_F(DoorLogE2e, UnwritableLogKeepsTheRunAsIs) {
  configure();
  NodeDirectory twin;
  for (const char* name : {"ZGAME.CFG", "GAMEDATA.DAT", "TICKETS.DAT"}) twin.write(name, door.read(name));
  std::filesystem::create_directory(door.file("ZGAME.LOG"));

  const RunResult blocked = RunZgame(bbs.path(), {"--dir", door.path(), "/P"});
  const RunResult logged = RunZgame(bbs.path(), {"--dir", twin.path(), "/P"});

  EXPECT_EQ(blocked.exitCode, 0);
  EXPECT_EQ(blocked.output, logged.output);
  EXPECT_EQ(blocked.errors, "zgame: could not write ZGAME.LOG\n");
  EXPECT_EQ(door.read("GAMEDATA.DAT"), twin.read("GAMEDATA.DAT"));
}

}  // namespace
