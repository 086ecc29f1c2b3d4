// zgame-bank as a sysop types it: its help, its usage errors, and the files it writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fakes/record_bytes.h"
#include "zgame_version.h"

namespace {

// Runs the built tool as its own process with the node's directory as its working directory, so a
// bank file it writes without --dir lands where node.exists and node.readBytes look for it.
RunResult RunBank(const NodeDirectory& node, const std::vector<std::string>& arguments) {
  return RunBinary(ZGAME_BANK_BINARY, node.path(), arguments);
}

// The help goes to standard output and touches no file.
TEST(BankTool, HelpIsOnStandardOutput) {
  NodeDirectory node;
  const RunResult result = RunBank(node, {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test: a
  // usage line further down gives npos, not 0.
  EXPECT_EQ(result.output.rfind("usage: zgame-bank account NAME MINUTES KBYTES\n", 0), 0u) << result.output;
  // The account command is already covered by the first line checked above. The other three need
  // only be named somewhere in the text.
  for (const char* command : {"limit", "config", "list"})
    EXPECT_NE(result.output.find(std::string("zgame-bank ") + command), std::string::npos) << command;
  EXPECT_FALSE(node.exists("DEPOSIT.DAT"));
  EXPECT_FALSE(node.exists("DEPOSIT.SEC"));
  EXPECT_FALSE(node.exists("DEPOSIT.CFG"));
}

struct UsageCase {
  std::vector<std::string> arguments;
  // Kept without the leading "zgame-bank: ", which the test puts in front before comparing.
  std::string problem;  // the first line on standard error
};

class BankToolUsage : public ::testing::TestWithParam<UsageCase> {};

// Exit 64, the problem and then the usage on standard error, and no file written.
TEST_P(BankToolUsage, IsExit64AndWritesNoFile) {
  NodeDirectory node;
  const RunResult result = RunBank(node, GetParam().arguments);
  EXPECT_EQ(result.exitCode, 64);
  EXPECT_EQ(result.output, "");
  // If standard error holds no newline, find gives npos and substr returns the whole text, so a
  // one-line message is still compared and nothing throws.
  EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')), "zgame-bank: " + GetParam().problem);
  EXPECT_NE(result.errors.find("usage: zgame-bank account"), std::string::npos) << result.errors;
  EXPECT_FALSE(node.exists("DEPOSIT.DAT"));
  EXPECT_FALSE(node.exists("DEPOSIT.SEC"));
}

// The name cases sit just outside the limits: 0 characters, and 40 where 39 is the longest
// allowed. "2k" shows that a number followed by a letter is refused as a whole, and "--dir=" that
// an empty value counts as a missing one. With "--dir . deposit" the message must name deposit,
// the command left once the option and its value are taken away. --help and --version are accepted
// only when nothing follows them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BankToolUsage,
    ::testing::Values(UsageCase{{}, "no command given"},
                      UsageCase{{"deposit"}, "unknown command or wrong number of arguments: deposit"},
                      UsageCase{{"list", "extra"}, "unknown command or wrong number of arguments: list"},
                      UsageCase{{"--help", "list"}, "unknown command or wrong number of arguments: --help"},
                      UsageCase{{"account", "Jo", "ten", "5"}, "MINUTES and KBYTES are numbers"},
                      UsageCase{{"limit", "10", "500", "2k"}, "LEVEL, MAX_MINUTES and MAX_KBYTES are numbers"},
                      UsageCase{{"account", "", "1", "1"}, "a name has 1 to 39 characters"},
                      UsageCase{{"account", std::string(40, 'x'), "1", "1"}, "a name has 1 to 39 characters"},
                      UsageCase{{"--dir"}, "option --dir needs a value"},
                      UsageCase{{"--dir=", "list"}, "option --dir needs a value"},
                      UsageCase{{"--dir", ".", "deposit"}, "unknown command or wrong number of arguments: deposit"},
                      UsageCase{{"--version", "list"}, "unknown command or wrong number of arguments: --version"}));

TEST(BankTool, WritesTheRecordsItIsGiven) {
  NodeDirectory node;
  // Each command is a separate process, so what the later list shows can only have come from the
  // files. They are asserted because the checks below make no sense after a failed write.
  ASSERT_EQ(RunBank(node, {"config"}).exitCode, 0);
  ASSERT_EQ(RunBank(node, {"limit", "10", "500", "2000"}).exitCode, 0);
  ASSERT_EQ(RunBank(node, {"account", "Test Caller", "60", "-3"}).exitCode, 0);

  // The length is given explicitly because a string made from a literal would end at its first
  // zero byte.
  EXPECT_EQ(node.read("DEPOSIT.CFG"), std::string(304, '\0'));
  EXPECT_EQ(node.readBytes("DEPOSIT.SEC"), LimitBytes(10, 500, 2000, 0, 0));
  const Bytes account = node.readBytes("DEPOSIT.DAT");
  // The -3 given as KBYTES has to survive as a signed value, both in the record here and in the
  // listing below.
  EXPECT_EQ(account, BankBytes("Test Caller", 60, -3, 0, 0));

  // Accounts are numbered from 0 and come before the levels, although the limit was written first.
  const RunResult list = RunBank(node, {"list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output,
            "account 0: Test Caller, 60 minute(s), -3 KByte(s)\n"
            "level 10: at most 500 minute(s), 2000 KByte(s)\n");
}

// The tool run from another directory, its door directory named by --dir (@DIR in the
// texts): what it answers, and DEPOSIT.DAT after it.
struct DirectoryCase {
  std::string name;
  // Each inner list is one complete argument list, run in order before the command under test.
  std::vector<std::vector<std::string>> before;  // commands that ran first, each exit 0
  std::vector<std::string> arguments;
  int exitCode;
  std::string output;
  std::string errors;
  Bytes accounts;  // DEPOSIT.DAT afterwards; empty: no such file
};

class BankToolInDirectory : public ::testing::TestWithParam<DirectoryCase> {};

// The text is taken by value, so the strings of the case keep their placeholder.
std::string WithDirectory(std::string text, const std::string& directory) {
  // Every search starts again at the front of the text, so a text naming @DIR twice takes two
  // replacements and a third search that ends the loop. The directory itself must not contain
  // "@DIR", or the loop would never end.
  for (size_t at; (at = text.find("@DIR")) != std::string::npos;) text.replace(at, 4, directory);
  return text;
}

TEST_P(BankToolInDirectory, Answers) {
  const DirectoryCase& c = GetParam();
  NodeDirectory door;
  NodeDirectory elsewhere;
  // The placeholder is filled in here because the cases are built without knowing the path; it
  // exists only once this test has made its door directory.
  const auto run = [&](const std::vector<std::string>& arguments) {
    std::vector<std::string> shown;
    for (const std::string& argument : arguments) shown.push_back(WithDirectory(argument, door.path()));
    return RunBinary(ZGAME_BANK_BINARY, elsewhere.path(), shown);
  };
  for (const std::vector<std::string>& command : c.before) ASSERT_EQ(run(command).exitCode, 0);
  const RunResult result = run(c.arguments);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, WithDirectory(c.output, door.path()));
  EXPECT_EQ(result.errors, WithDirectory(c.errors, door.path()));
  // An empty list demands that the file be absent, which a file of length zero would not satisfy.
  if (c.accounts.empty()) {
    EXPECT_FALSE(door.exists("DEPOSIT.DAT"));
  } else {
    EXPECT_EQ(door.readBytes("DEPOSIT.DAT"), c.accounts);
  }
  // The working directory must stay empty through the preparing commands as well, which shows that
  // nothing was written beside the directory named by --dir.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// Serves both as the command under test and as preparation for cases that need an account to be
// there already.
const std::vector<std::string> kTestCaller = {"--dir", "@DIR", "account", "Test Caller", "60", "300"};

// A refusal exits with 65 and leaves the records as they were. In
// OneNameButForCaseAndBlanksRefused, "Other" is account 0 and "Test Caller" account 1, so the
// message must say 1: the search goes past the first record, and letter case and the trailing
// blank do not count. "Test Callers" differs by a letter and is appended. The last argument turns
// the name of a case into the name of its test, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BankToolInDirectory,
    ::testing::Values(
        DirectoryCase{"ListWithoutBankFiles", {}, {"--dir", "@DIR", "list"}, 0,
                      "no DEPOSIT.DAT in @DIR\nno DEPOSIT.SEC in @DIR\n", "", {}},
        DirectoryCase{"ListWithoutLimits", {kTestCaller}, {"--dir=@DIR", "list"}, 0,
                      "no DEPOSIT.SEC in @DIR\naccount 0: Test Caller, 60 minute(s), 300 KByte(s)\n", "",
                      BankBytes("Test Caller", 60, 300, 0, 0)},
        DirectoryCase{"AccountInTheDirectory", {}, kTestCaller, 0, "", "", BankBytes("Test Caller", 60, 300, 0, 0)},
        DirectoryCase{"SecondAccountOfOneNameRefused", {kTestCaller}, {"--dir", "@DIR", "account", "Test Caller", "5", "5"},
                      65, "",
                      "zgame-bank: DEPOSIT.DAT already has an account for \"Test Caller\" (account 0); none added\n",
                      BankBytes("Test Caller", 60, 300, 0, 0)},
        DirectoryCase{"OneNameButForCaseAndBlanksRefused",
                      {{"--dir", "@DIR", "account", "Other", "1", "1"}, kTestCaller},
                      {"--dir", "@DIR", "account", "TEST CALLER ", "5", "5"}, 65, "",
                      "zgame-bank: DEPOSIT.DAT already has an account for \"TEST CALLER \" (account 1); none added\n",
                      Cat({BankBytes("Other", 1, 1, 0, 0), BankBytes("Test Caller", 60, 300, 0, 0)})},
        DirectoryCase{"AnotherNameAppended", {kTestCaller}, {"--dir", "@DIR", "account", "Test Callers", "5", "5"}, 0,
                      "", "", Cat({BankBytes("Test Caller", 60, 300, 0, 0), BankBytes("Test Callers", 5, 5, 0, 0)})},
        DirectoryCase{"MissingDirectoryIsPathNotFound", {}, {"--dir", "@DIR/none", "config"}, 3, "",
                      "zgame-bank: run-time error 3: @DIR/none: No such file or directory\n", {}},
        DirectoryCase{"Version", {}, {"--version"}, 0, std::string("zgame-bank ") + kZgameVersion + "\n", "", {}}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

}  // namespace
