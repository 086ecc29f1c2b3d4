/*
 * Pins down how the program's arguments are parsed, through tables of argument lists and the
 * results they must give. The tests call `ParseCommandLine` directly with the arguments alone,
 * without the program name. Accepted lines are compared field by field, refused ones by action and
 * exact error text, and the drop file's name is checked through `DropFileOf` on a parsed line.
 */
#include "bbs/command_line.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

// One accepted command line and what it must parse to. The rows fill the fields by position, so a
// field added or moved here changes the meaning of each row.
struct Case {
  std::vector<std::string> arguments;
  Action action;
  std::string mode;
  std::string dropFile;
  // 0 stands for no `--node` given; the option itself accepts 1 to 65535.
  int node;
  std::string directory;
};

// Options begin with two dashes, and the mode is the first plain argument.
TEST(CommandLine, OptionsAndMode) {
  // Beyond the plain forms, the rows fix that the last `--dir` wins, that leading zeros in a node
  // number are allowed, that "--" ends the options, and that help wins over version when both are
  // asked for.
  const Case cases[] = {
      {{}, Action::kRun, "", "", 0, ""},
      {{"/P"}, Action::kRun, "/P", "", 0, ""},
      {{"/p", "/C"}, Action::kRun, "/p", "", 0, ""},
      {{"-P"}, Action::kRun, "-P", "", 0, ""},
      {{"/P2"}, Action::kRun, "/P2", "", 0, ""},
      {{"-", "/P"}, Action::kRun, "-", "", 0, ""},
      {{"--dropfile", "/bbs/node2/DOOR32.SYS"}, Action::kRun, "", "/bbs/node2/DOOR32.SYS", 0, ""},
      {{"--dropfile=../temp2/door.sys", "/c"}, Action::kRun, "/c", "../temp2/door.sys", 0, ""},
      {{"--dropfile", "--node"}, Action::kRun, "", "--node", 0, ""},  // a value is taken as it is
      {{"--node", "3"}, Action::kRun, "", "", 3, ""},
      {{"--node=65535"}, Action::kRun, "", "", 65535, ""},
      {{"--node", "007"}, Action::kRun, "", "", 7, ""},
      {{"--dir", "/srv/zgame", "/P"}, Action::kRun, "/P", "", 0, "/srv/zgame"},
      {{"/P", "--dir", "/srv/zgame"}, Action::kRun, "/P", "", 0, "/srv/zgame"},
      {{"--dir", "a", "--dir=b"}, Action::kRun, "", "", 0, "b"},
      {{"--", "--help"}, Action::kRun, "--help", "", 0, ""},
      {{"--node", "2", "--dropfile", "DORINFO2.DEF", "--dir", "/d", "x"}, Action::kRun, "x", "DORINFO2.DEF", 2, "/d"},
      {{"--help"}, Action::kHelp, "", "", 0, ""},
      {{"/P", "--version"}, Action::kVersion, "/P", "", 0, ""},
      {{"--version", "--help"}, Action::kHelp, "", "", 0, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    // Each argument brings its own leading space, so a failure shows the line as it would be
    // typed, such as "zgame /p /C".
    SCOPED_TRACE("zgame" + shown);
    const CommandLine line = ParseCommandLine(c.arguments);
    // If a line is refused unexpectedly, the parser's error text is printed with the failure.
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.dropFile, c.dropFile);
    EXPECT_EQ(line.node, c.node);
    EXPECT_EQ(line.directory, c.directory);
  }
}

TEST(CommandLine, AUsageErrorNamesWhatIsWrong) {
  struct ErrorCase {
    std::vector<std::string> arguments;
    std::string error;
  };
  // An earlier `--help` does not hide a later mistake, and option names are case-sensitive, as
  // `--Dir` shows. The twenty-digit node is too large for 64 bits and must still be reported as
  // typed, not wrapped into range.
  const ErrorCase cases[] = {
      {{"--word"}, "zgame: unknown option --word"},
      {{"/P", "--colour=red"}, "zgame: unknown option --colour"},
      {{"--help", "--Dir", "x"}, "zgame: unknown option --Dir"},
      {{"--dropfile"}, "zgame: option --dropfile needs a value"},
      {{"--dir="}, "zgame: option --dir needs a value"},
      {{"--help=yes"}, "zgame: option --help takes no value"},
      {{"--node", "0"}, "zgame: option --node needs a number from 1 to 65535, not 0"},
      {{"--node", "65536"}, "zgame: option --node needs a number from 1 to 65535, not 65536"},
      {{"--node", "-1"}, "zgame: option --node needs a number from 1 to 65535, not -1"},
      {{"--node=3a"}, "zgame: option --node needs a number from 1 to 65535, not 3a"},
      {{"--node", "99999999999999999999"}, "zgame: option --node needs a number from 1 to 65535, not 99999999999999999999"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.error);
    // Only the action and the message are compared; what the other fields hold after an error is
    // left open.
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::kUsageError);
    EXPECT_EQ(line.error, c.error);
  }
}

// The drop file is the given one, else the node's DORINFO.
TEST(CommandLine, DropFileOrDorinfo) {
  // With no node given the name uses 1, although the parsed `node` is then 0.
  EXPECT_EQ(DropFileOf(ParseCommandLine({})), "DORINFO1.DEF");
  EXPECT_EQ(DropFileOf(ParseCommandLine({"--node", "3"})), "DORINFO3.DEF");
  // The node number goes into the name whole, even with two digits.
  EXPECT_EQ(DropFileOf(ParseCommandLine({"--node", "12"})), "DORINFO12.DEF");
  EXPECT_EQ(DropFileOf(ParseCommandLine({"--node", "3", "--dropfile", "x/DOOR.SYS"})), "x/DOOR.SYS");
}

// -h is --help wherever it stands among the options; every other one-dash word is still
// the mode argument it always was, and after "--" so is -h.
TEST(CommandLine, DashHIsHelp) {
  // The last row shows that "-h" right after `--dropfile` is its value and asks for no help. "-H"
  // and "-help" stay modes, so the match is exact and case-sensitive.
  const Case cases[] = {
      {{"-h"}, Action::kHelp, "", "", 0, ""},
      {{"/C", "-h"}, Action::kHelp, "/C", "", 0, ""},
      {{"--version", "-h"}, Action::kHelp, "", "", 0, ""},
      {{"-h", "--dir", "/d"}, Action::kHelp, "", "", 0, "/d"},
      {{"--", "-h"}, Action::kRun, "-h", "", 0, ""},
      {{"-H"}, Action::kRun, "-H", "", 0, ""},
      {{"-help"}, Action::kRun, "-help", "", 0, ""},
      {{"--dropfile", "-h"}, Action::kRun, "", "-h", 0, ""},
  };
  for (const Case& c : cases) {
    // The last argument alone names the row; the list must not be empty, since `back()` needs an
    // element.
    SCOPED_TRACE(c.arguments.back());
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.dropFile, c.dropFile);
    EXPECT_EQ(line.directory, c.directory);
  }
}

}  // namespace
