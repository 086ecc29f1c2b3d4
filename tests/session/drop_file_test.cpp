/*
 * Writes DORINFO drop files into a temporary directory and checks which port, name, graphics flag,
 * level and minutes come out of them. Most contents start from kStandard, are altered by With and
 * become text through Joined. The table test and the lower-case test run a whole DoorSession and
 * look at door.session; the others call ReadDropFile directly. The file has to be written before
 * either runs, since they find it by its default name.
 */
#include "bbs/drop_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "session/door_session.h"
#include "session_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const Lines kStandard = {"ZGAME BBS", "Joe", "Sysop", "COM1", "38400 BAUD,N,8,1", "0", "JOHN", "SMITH",
                         "Springfield", "1", "50", "42"};

// The changes come first so that the list can default to kStandard, which is copied and never
// altered. Line numbers count from 1, and at() throws on one outside the list.
Lines With(std::vector<std::pair<size_t, std::string>> changes, Lines lines = kStandard) {
  for (auto& [lineNumber, text] : changes) lines.at(lineNumber - 1) = text;
  return lines;
}

std::string Joined(const Lines& lines, const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

void WriteDropFile(const std::string& text, const char* name = "DORINFO1.DEF") {
  WriteFileBytes(name, Bytes(text.begin(), text.end()));
}

// minutesText is what door.minutesLeftText() must give. It holds at most 5 characters, so -32768
// is expected as "-3276".
struct DropCase {
  const char* what;
  Lines lines;
  uint8_t port;
  std::string name;
  bool ansi;
  int32_t security;
  int16_t minutes;
  std::string minutesText;
};

// Each drop file drives a whole door session, which stops at the missing DEPOSIT.DAT; the
// session state is what the drop file made of the caller.
TEST(DropFile, SessionTakesTheCaller) {
  const std::string longFirst(40, 'a');
  const DropCase cases[] = {
      {"standard", kStandard, 1, "John Smith", true, 50, 42, "42"},
      {"COM2", With({{4, "COM2"}}), 2, "John Smith", true, 50, 42, "42"},
      {"COM0 is local", With({{4, "COM0"}}), 0, "John Smith", true, 50, 42, "42"},
      {"only the 4th character counts", With({{4, "COM10"}}), 1, "John Smith", true, 50, 42, "42"},
      {"no port digit", With({{4, "COM"}}), 0, "John Smith", true, 50, 42, "42"},
      {"names in proper case, trimmed", With({{7, "  jOHN"}, {8, "mc donald  "}}), 1, "John Mc Donald", true, 50, 42, "42"},
      {"an empty last name leaves the space", With({{8, ""}}), 1, "John ", true, 50, 42, "42"},
      {"a long first name is cut to 35", With({{7, longFirst}}), 1, "A" + std::string(34, 'a'), true, 50, 42, "42"},
      {"graphics 2", With({{10, "2"}}), 1, "John Smith", true, 50, 42, "42"},
      {"graphics -1", With({{10, "-1"}}), 1, "John Smith", true, 50, 42, "42"},
      {"graphics 0", With({{10, "0"}}), 1, "John Smith", false, 50, 42, "42"},
      {"blanks around a number and text after it", With({{11, " \t 100 sysop level"}, {12, "5"}}), 1, "John Smith", true, 100, 5, "5"},
      {"a number is at most 32 characters", With({{11, std::string(32, '0') + "7"}}), 1, "John Smith", true, 0, 42, "42"},
      {"minutes above 16 bits are the most there are", With({{12, "99999"}}), 1, "John Smith", true, 50, 32767, "32767"},
      {"minutes below 16 bits are the least", With({{12, "-70000"}}), 1, "John Smith", true, 50, -32768, "-3276"},
      {"negative minutes", With({{12, "-32768"}}), 1, "John Smith", true, 50, -32768, "-3276"},
      {"only 9 lines", Lines(kStandard.begin(), kStandard.begin() + 9), 1, "John Smith", false, 0, 0, "0"},
      {"an empty line 10 is blank space",
       {"ZGAME BBS", "Joe", "Sysop", "COM1", "38400", "0", "JOHN", "SMITH", "Springfield", "", "1", "50", "42", "99"},
       1, "John Smith", true, 50, 42, "42"},
      {"everything after line 12 is ignored", Lines{"B", "S", "S", "COM3", "", "", "ann", "lee", "", "0", "7", "9", "junk", "x"},
       3, "Ann Lee", false, 7, 9, "9"},
  };
  for (const std::string lineEnd : {"\r\n", "\n"}) {
    for (const DropCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (lineEnd == "\n" ? " (LF)" : " (CR LF)"));
      TemporaryDirectory node;
      FakePlatform machine;
      Door door(machine.platform);
      WriteDropFile(Joined(c.lines, lineEnd));

      EXPECT_EQ(EndCodeOf([&] { DoorSession(door); }), 0);

      EXPECT_EQ(door.session.commPort, c.port);
      EXPECT_EQ(door.session.callerName, c.name);
      EXPECT_EQ(door.session.ansi, c.ansi);
      EXPECT_EQ(door.session.securityLevel, c.security);
      EXPECT_EQ(door.session.minutesLeft, c.minutes);
      EXPECT_EQ(door.minutesLeftText(), c.minutesText);
    }
  }
}

// A number field that is not a number is run-time error 106.
TEST(DropFile, BadNumberIsError106) {
  for (size_t lineNumber : {10, 11, 12}) {
    // A sign or a $ with no digit after it is not a number. Neither is 99999999999, which does not
    // fit in 32 bits; 99999 does fit, and so is only limited to 32767 when it stands for the
    // minutes.
    for (const char* field : {"abc", "12x", "$", "-", "99999999999"}) {
      SCOPED_TRACE("line " + std::to_string(lineNumber) + ": " + field);
      TemporaryDirectory node;
      WriteDropFile(Joined(With({{lineNumber, field}}), "\r\n"));

      EXPECT_EQ(EndCodeOf([] { ReadDropFile(); }), dos_error::kInvalidNumber);
    }
  }
}

// A zero result must not be taken as a sign that the conversion failed; an error thrown for one of
// these forms would fail the test.
TEST(DropFile, ZeroInAnyFormIsANumber) {
  for (const char* field : {"0", "-0", "+00", "$0"}) {
    SCOPED_TRACE(field);
    TemporaryDirectory node;
    WriteDropFile(Joined(With({{11, field}}), "\n"));
    EXPECT_EQ(ReadDropFile().securityLevel, 0);
  }
}

// A line longer than 255 characters keeps its first 255, and the next line is read.
TEST(DropFile, LongLineKeeps255) {
  TemporaryDirectory node;
  WriteDropFile(Joined(With({{3, std::string(300, 'x')}, {4, "COM4"}}), "\r\n"));
  EXPECT_EQ(ReadDropFile().commPort, 4);
}

// The lower-case name that Linux BBSes write is found.
TEST(DropFile, LowerCaseNameIsFound) {
  TemporaryDirectory node;
  FakePlatform machine;
  Door door(machine.platform);
  WriteDropFile(Joined(kStandard, "\n"), "dorinfo1.def");

  EXPECT_EQ(EndCodeOf([&] { DoorSession(door); }), 0);

  EXPECT_EQ(door.session.callerName, "John Smith");
  EXPECT_EQ(door.session.minutesLeft, 42);
  // This note shows that the session got past the drop file and stopped at the next file it needs.
  EXPECT_TRUE(machine.console.sysopNotes() == std::vector<std::string>{"ERROR.  DADADadur file DEPOSIT.DAT not found."});
}

// Opening the file for both reading and writing would fail on mode 0444. Root is not held back by
// the mode, so the test would prove nothing there.
TEST(DropFile, AReadOnlyDropFileIsRead) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens any file for writing";
  TemporaryDirectory node;
  WriteDropFile(Joined(kStandard, "\r\n"));
  // The mode is changed only after the file is written, as the write itself needs permission.
  chmod(InTestDirectory("DORINFO1.DEF").c_str(), 0444);

  EXPECT_EQ(ReadDropFile().callerName, "John Smith");
}

}  // namespace
