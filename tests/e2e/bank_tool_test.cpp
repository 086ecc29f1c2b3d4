// zgame-bank as a sysop types it: its help, its usage errors, and the files it writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fakes/record_bytes.h"

namespace {

RunResult RunBank(const NodeDirectory& node, const std::vector<std::string>& arguments) {
  return RunBinary(ZGAME_BANK_BINARY, node.path(), arguments);
}

// The help goes to standard output and touches no file.
TEST(BankTool, HelpIsOnStandardOutput) {
  NodeDirectory node;
  const RunResult result = RunBank(node, {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output.rfind("usage: zgame-bank account NAME MINUTES KBYTES\n", 0), 0u) << result.output;
  for (const char* command : {"limit", "config", "list"})
    EXPECT_NE(result.output.find(std::string("zgame-bank ") + command), std::string::npos) << command;
  EXPECT_FALSE(node.exists("DEPOSIT.DAT"));
  EXPECT_FALSE(node.exists("DEPOSIT.SEC"));
  EXPECT_FALSE(node.exists("DEPOSIT.CFG"));
}

struct UsageCase {
  std::vector<std::string> arguments;
  std::string problem;  // the first line on standard error
};

class BankToolUsage : public ::testing::TestWithParam<UsageCase> {};

// Exit 64, the problem and then the usage on standard error, and no file written.
TEST_P(BankToolUsage, IsExit64AndWritesNoFile) {
  NodeDirectory node;
  const RunResult result = RunBank(node, GetParam().arguments);
  EXPECT_EQ(result.exitCode, 64);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')), "zgame-bank: " + GetParam().problem);
  EXPECT_NE(result.errors.find("usage: zgame-bank account"), std::string::npos) << result.errors;
  EXPECT_FALSE(node.exists("DEPOSIT.DAT"));
  EXPECT_FALSE(node.exists("DEPOSIT.SEC"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BankToolUsage,
    ::testing::Values(UsageCase{{}, "no command given"},
                      UsageCase{{"deposit"}, "unknown command or wrong number of arguments: deposit"},
                      UsageCase{{"list", "extra"}, "unknown command or wrong number of arguments: list"},
                      UsageCase{{"--help", "list"}, "unknown command or wrong number of arguments: --help"},
                      UsageCase{{"account", "Jo", "ten", "5"}, "MINUTES and KBYTES are numbers"},
                      UsageCase{{"limit", "10", "500", "2k"}, "LEVEL, MAX_MINUTES and MAX_KBYTES are numbers"},
                      UsageCase{{"account", "", "1", "1"}, "a name has 1 to 39 characters"},
                      UsageCase{{"account", std::string(40, 'x'), "1", "1"}, "a name has 1 to 39 characters"}));

TEST(BankTool, WritesTheRecordsItIsGiven) {
  NodeDirectory node;
  ASSERT_EQ(RunBank(node, {"config"}).exitCode, 0);
  ASSERT_EQ(RunBank(node, {"limit", "10", "500", "2000"}).exitCode, 0);
  ASSERT_EQ(RunBank(node, {"account", "Test Caller", "60", "-3"}).exitCode, 0);

  EXPECT_EQ(node.read("DEPOSIT.CFG"), std::string(304, '\0'));
  EXPECT_EQ(node.readBytes("DEPOSIT.SEC"), LimitBytes(10, 500, 2000, 0, 0));
  const Bytes account = node.readBytes("DEPOSIT.DAT");
  EXPECT_EQ(account, BankBytes("Test Caller", 60, -3, 0, 0));

  const RunResult list = RunBank(node, {"list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output,
            "account 0: Test Caller, 60 minute(s), -3 KByte(s)\n"
            "level 10: at most 500 minute(s), 2000 KByte(s)\n");
}

}  // namespace
