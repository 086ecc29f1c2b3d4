// DOOR32.SYS and DOOR.SYS as the BBSes write them, and the choice of the reader by the
// drop file's name.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "session/door_session.h"
#include "bbs/drop_file.h"
#include "session_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Binary mode keeps each CR LF as it is stored, which FixtureLines needs in order to split on it.
// A file that cannot be opened gives an empty string rather than an error; the line counts
// asserted at the top of the two field tests catch that.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(ZGAME_SOURCE_DIR) + "/tests/session/fixtures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's lines, without their line ends.
Lines FixtureLines(const char* name) {
  Lines lines;
  const std::string text = Fixture(name);
  // An empty line stays in the list as an empty string, so line n of the file is always lines[n -
  // 1]. The CR LF that ends the text adds no extra empty line, because start has then reached
  // text.size().
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The list is taken by value, so one sample can serve a whole table of cases. Line numbers count
// from 1: {8, ""} empties lines[7]. A number outside the list, 0 included, makes at() throw
// instead of writing past the end.
Lines With(Lines lines, std::vector<std::pair<size_t, std::string>> changes) {
  for (auto& [lineNumber, text] : changes) lines.at(lineNumber - 1) = text;
  return lines;
}

// The count must not be above lines.size(), as nothing here checks it; 0 gives an empty list and
// so, through Joined, an empty file.
Lines FirstLines(const Lines& lines, size_t count) { return Lines(lines.begin(), lines.begin() + count); }

// The last line gets a line end too. A test that wants a file without one has to cut it off
// afterwards.
std::string Joined(const Lines& lines, const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

void Write(const std::string& name, const std::string& text) { WriteFileBytes(name, Bytes(text.begin(), text.end())); }

// The cases fill this by position, so a change in the order of the fields changes what every table
// row means. A field the drop file does not give is expected as 0, false or an empty name.
struct Caller {
  uint8_t port;
  std::string name;
  bool ansi;
  int32_t security;
  int16_t minutes;
  int32_t node;
};

void ExpectCaller(const DropFile& drop, const Caller& expected) {
  EXPECT_EQ(drop.commPort, expected.port);
  EXPECT_EQ(drop.callerName, expected.name);
  EXPECT_EQ(drop.ansi, expected.ansi);
  EXPECT_EQ(drop.securityLevel, expected.security);
  EXPECT_EQ(drop.minutesLeft, expected.minutes);
  EXPECT_EQ(drop.node, expected.node);
}

struct FormatCase {
  const char* what;
  Lines lines;
  Caller expected;
};

// The file name given here also selects the reader, so one helper serves both formats. Each case
// is run with CR LF and again with LF, and must give the same caller.
void ExpectEachCase(const char* fileName, const std::vector<FormatCase>& cases) {
  for (const std::string lineEnd : {"\r\n", "\n"}) {
    for (const FormatCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (lineEnd == "\n" ? " (LF)" : " (CR LF)"));
      // A new directory for each case keeps the file of the case before from being read in its
      // place. It has to live until ReadDropFile has returned.
      TemporaryDirectory node;
      Write(fileName, Joined(c.lines, lineEnd));
      ExpectCaller(ReadDropFile(fileName), c.expected);
    }
  }
}

// DOOR32.SYS gives type, name, level, minutes, emulation and node.
TEST(DropFileFormats, Door32Fields) {
  const Lines sample = FixtureLines("DOOR32.SYS");
  // An assertion that stops the test is needed here: with fewer lines, With would throw and
  // FirstLines would run past the end of the list.
  ASSERT_EQ(sample.size(), 11u);
  const std::vector<FormatCase> cases = {
      {"the sample: telnet", sample, {1, "John Doe", true, 30, 55, 4}},
      {"comm type 0 is local", With(sample, {{1, "0"}}), {0, "John Doe", true, 30, 55, 4}},
      {"comm type 1 is serial", With(sample, {{1, "1"}}), {1, "John Doe", true, 30, 55, 4}},
      {"a name in any case, blanks around it", With(sample, {{6, "  mARY ann smith  "}}), {1, "Mary Ann Smith", true, 30, 55, 4}},
      {"a long name is cut to 35", With(sample, {{6, std::string(40, 'x')}}), {1, "X" + std::string(34, 'x'), true, 30, 55, 4}},
      {"emulation 0 is plain text", With(sample, {{10, "0"}}), {1, "John Doe", false, 30, 55, 4}},
      {"emulation 3 (RIP) is colour", With(sample, {{10, "3"}}), {1, "John Doe", true, 30, 55, 4}},
      {"minutes above 16 bits (unlimited) are the most there are", With(sample, {{9, "99999"}}), {1, "John Doe", true, 30, 32767, 4}},
      {"text after a number is ignored", With(sample, {{8, " 100 sysop"}}), {1, "John Doe", true, 100, 55, 4}},
      {"an empty line is 0, not the next line's number", With(sample, {{8, ""}}), {1, "John Doe", true, 0, 55, 4}},
      {"no node line", FirstLines(sample, 10), {1, "John Doe", true, 30, 55, 0}},
      {"only 6 lines", FirstLines(sample, 6), {1, "John Doe", false, 0, 0, 0}},
      {"an empty file is a local session", {}, {0, "", false, 0, 0, 0}},
  };
  ExpectEachCase("DOOR32.SYS", cases);
}

// DOOR.SYS gives port, name, level, minutes and graphics.
TEST(DropFileFormats, DoorSysFields) {
  const Lines sample = FixtureLines("DOOR.SYS");
  ASSERT_EQ(sample.size(), 52u);
  const std::vector<FormatCase> cases = {
      {"the sample", sample, {1, "Mary Ann Smith", true, 25, 46, 0}},
      {"COM0: is local", With(sample, {{1, "COM0:"}}), {0, "Mary Ann Smith", true, 25, 46, 0}},
      {"COM2:", With(sample, {{1, "COM2:"}}), {2, "Mary Ann Smith", true, 25, 46, 0}},
      {"NG is plain text", With(sample, {{20, "NG"}}), {1, "Mary Ann Smith", false, 25, 46, 0}},
      {"RIP is not GR", With(sample, {{20, "RIP"}}), {1, "Mary Ann Smith", false, 25, 46, 0}},
      {"GR in lower case with a blank after it", With(sample, {{20, "gr "}}), {1, "Mary Ann Smith", true, 25, 46, 0}},
      {"a name with blanks after it", With(sample, {{10, "joe   "}}), {1, "Joe", true, 25, 46, 0}},
      {"an empty minutes line is 0", With(sample, {{19, ""}}), {1, "Mary Ann Smith", true, 25, 0, 0}},
      {"minutes below 16 bits are the least", With(sample, {{19, "-99999"}}), {1, "Mary Ann Smith", true, 25, -32768, 0}},
      {"the original 31-line form", FirstLines(sample, 31), {1, "Mary Ann Smith", true, 25, 46, 0}},
      {"only 16 lines", FirstLines(sample, 16), {1, "Mary Ann Smith", false, 25, 0, 0}},
      {"only the port line", FirstLines(sample, 1), {1, "", false, 0, 0, 0}},
  };
  ExpectEachCase("DOOR.SYS", cases);
}

// A file the BBS did not write whole names the first line the door reads that it lacks;
// DOOR32.SYS may lack its node line, which the command line gives as well.
TEST(DropFileFormats, ShortFileNamesTheLineItLacks) {
  // lines is how many lines of the fixture are kept. lacked counts from 1, and 0 with an empty
  // field means that nothing is missing.
  struct Case {
    const char* file;
    size_t lines;
    int lacked;
    std::string field;
  };
  for (const Case& c : {Case{"DOOR32.SYS", 0, 1, "comm type"}, Case{"DOOR32.SYS", 2, 3, "baud rate"},
                       Case{"DOOR32.SYS", 6, 7, "handle"}, Case{"DOOR32.SYS", 9, 10, "emulation"},
                       Case{"DOOR32.SYS", 10, 0, ""}, Case{"DOOR32.SYS", 11, 0, ""},
                       Case{"DOOR.SYS", 0, 1, "comm port"}, Case{"DOOR.SYS", 1, 10, "caller's name"},
                       Case{"DOOR.SYS", 16, 19, "minutes left"}, Case{"DOOR.SYS", 19, 20, "graphics mode"},
                       Case{"DOOR.SYS", 20, 0, ""}, Case{"DOOR.SYS", 31, 0, ""}}) {
    for (const std::string lineEnd : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.lines) + " lines" + (lineEnd == "\n" ? " (LF)" : ""));
      TemporaryDirectory node;
      Write(c.file, Joined(FirstLines(FixtureLines(c.file), c.lines), lineEnd));
      const DropFile drop = ReadDropFile(c.file);
      EXPECT_EQ(drop.lackedLine, c.lacked);
      EXPECT_EQ(drop.lackedField, c.field);
    }
  }
  // The last line needs no line end.
  TemporaryDirectory node;
  std::string noEnd = Joined(FirstLines(FixtureLines("DOOR32.SYS"), 10), "\r\n");
  noEnd.resize(noEnd.size() - 2);
  Write("DOOR32.SYS", noEnd);
  EXPECT_EQ(ReadDropFile("DOOR32.SYS").lackedLine, 0);
}

// A number field that is not a number is run-time error 106, naming the file.
TEST(DropFileFormats, BadNumberIsError106) {
  struct Case {
    const char* file;
    size_t line;
  };
  // The value 12x fails although it begins with digits. Only a blank may part a number from the
  // text after it, as in " 100 sysop" above, which is read as 100.
  for (const Case& c : {Case{"DOOR32.SYS", 1}, Case{"DOOR32.SYS", 8}, Case{"DOOR32.SYS", 9}, Case{"DOOR32.SYS", 10},
                       Case{"DOOR32.SYS", 11}, Case{"DOOR.SYS", 15}, Case{"DOOR.SYS", 19}}) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line));
    TemporaryDirectory node;
    Write(c.file, Joined(With(FixtureLines(c.file), {{c.line, "12x"}}), "\r\n"));
    try {
      ReadDropFile(c.file);
      // Without this, a read that throws nothing would pass the test, because the checks stand in
      // the catch block.
      ADD_FAILURE() << "read without an error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code, dos_error::kInvalidNumber);
      EXPECT_EQ(error.detail, std::string(c.file) + ": not a number: 12x");
    }
  }
}

// The format is chosen by the file name, ignoring case.
TEST(DropFileFormats, FormatByFileName) {
  struct Case {
    const char* path;
    DropFileFormat format;
  };
  // Only the last part of the path counts, so a directory called DOOR.SYS does not matter, and the
  // name must match to its end, so DOOR32.SYS.OLD is no kDoor32. A name that is neither of the
  // two, such as CHAIN.TXT, falls to kDorinfo.
  for (const Case& c : {Case{"DOOR32.SYS", DropFileFormat::kDoor32}, Case{"/bbs/node2/door32.sys", DropFileFormat::kDoor32},
                       Case{"Door.Sys", DropFileFormat::kDoorSys}, Case{"../temp2/DOOR.SYS", DropFileFormat::kDoorSys},
                       Case{"DORINFO3.DEF", DropFileFormat::kDorinfo}, Case{"dorinfoa.def", DropFileFormat::kDorinfo},
                       Case{"DOOR32.SYS.OLD", DropFileFormat::kDorinfo}, Case{"/bbs/DOOR.SYS/DORINFO1.DEF", DropFileFormat::kDorinfo},
                       Case{"CHAIN.TXT", DropFileFormat::kDorinfo}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DropFileFormatOf(c.path), c.format);
  }
}

// The session reads the drop file named in the hand-over, wherever the BBS put it, in the
// format its name gives; it stops at the missing DEPOSIT.DAT.
TEST(DropFileFormats, HandedOverFromElsewhere) {
  struct Case {
    const char* name;
    const char* fixture;
    Caller expected;
  };
  for (const Case& c : {Case{"DOOR32.SYS", "DOOR32.SYS", {1, "John Doe", true, 30, 55, 4}},
                       Case{"door.sys", "DOOR.SYS", {1, "Mary Ann Smith", true, 25, 46, 0}}}) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory node;
    // The drop file goes into a subdirectory and nowhere else, so the session can find it only
    // through the path in handOver.
    std::filesystem::create_directory(InTestDirectory("node4"));
    Write(std::string("node4/") + c.name, Fixture(c.fixture));
    FakePlatform machine;
    Door door(machine.platform);
    door.handOver.dropFile = node.path() + "/node4/" + c.name;

    // The end at DEPOSIT.DAT comes after the drop file has been taken over, so door.session is
    // already filled when it is checked below.
    EXPECT_EQ(EndCodeOf([&] { DoorSession(door); }), 0);

    EXPECT_EQ(door.session.commPort, c.expected.port);
    EXPECT_EQ(door.session.callerName, c.expected.name);
    EXPECT_EQ(door.session.ansi, c.expected.ansi);
    EXPECT_EQ(door.session.securityLevel, c.expected.security);
    EXPECT_EQ(door.session.minutesLeft, c.expected.minutes);
    // The whole list is compared, so a further note, such as one about the drop file, would fail
    // here.
    EXPECT_EQ(machine.console.sysopNotes(), std::vector<std::string>{"ERROR.  DADADadur file DEPOSIT.DAT not found."});
  }
}

// A missing handed-over drop file is named to the sysop, and the run ends normally.
TEST(DropFileFormats, MissingHandedOverFile) {
  for (const std::string name : {"/nowhere/node2/DOOR32.SYS", "DORINFO3.DEF"}) {
    SCOPED_TRACE(name);
    TemporaryDirectory node;
    FakePlatform machine;
    Door door(machine.platform);
    door.handOver.dropFile = name;
    // DORINFO1.DEF is the name a session looks for when none is handed over. With it present, a
    // session that fell back to it would get further and leave a different note.
    Write("DORINFO1.DEF", Fixture("DOOR32.SYS"));  // another node's file is no stand-in

    EXPECT_EQ(EndCodeOf([&] { DoorSession(door); }), 0);

    // The note repeats the name just as it was handed over, path and case included.
    EXPECT_EQ(machine.console.sysopNotes(), std::vector<std::string>{"Error.  " + name + " is missing!"});
    EXPECT_EQ(machine.line.sent(), "");
  }
}

}  // namespace
