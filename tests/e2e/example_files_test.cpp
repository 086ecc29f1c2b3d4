// The example drop files the package ships in share/doc/zgame/examples: each one, as a
// sysop copies it, starts a local session of the caller "Test Caller" with 60 minutes.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/harness.h"
#include "fakes/record_bytes.h"

namespace {

class ExampleDropFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleDropFile, StartsALocalSessionOfTestCaller) {
  NodeDirectory door;
  door.write("ZGAME.CFG", Cat({{3, 9, 5, 15, 0, 28}, Zeros(112)}));
  door.write("DEPOSIT.DAT", BankBytes("Test Caller", 60, 300, 0, 0));
  const std::string example = std::string(ZGAME_SOURCE_DIR) + "/examples/" + GetParam();
  // Standard output a file: the local screen as text lines, the keys from standard input.
  const RunResult run = RunZgame(door.path(), {"--dir", door.path(), "--dropfile", example}, "q");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find("\n Test Caller   "), std::string::npos) << run.output;
  // 60 minutes, or 59 once a clock minute has passed.
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\n\\[(60|59)\\] Select:q\n"))) << run.output;
  EXPECT_NE(run.output.find("Returning to the BBS..."), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Files, ExampleDropFile, ::testing::Values("DORINFO1.DEF", "DOOR32.SYS", "DOOR.SYS"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
