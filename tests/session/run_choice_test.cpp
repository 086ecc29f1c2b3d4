// The mode a run is in, which the real machine needs before start-up: a wrong answer shows
// the sysop's dialog on a caller's line, or keeps the sysop's console dark.

#include "session/run_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace {

const std::string kDorinfo =
    "ZGAME BBS\r\nJoe\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\nSpringfield\r\n1\r\n50\r\n42\r\n";

std::string With(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

struct ChoiceCase {
  const char* name;
  std::vector<std::string> arguments;
  bool configPresent;
  std::string dropFile;  // DORINFO1.DEF; empty: none
  RunMode expected;
};

class RunChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(RunChoice, ModeBeforeStartUp) {
  const ChoiceCase& c = GetParam();
  TemporaryDirectory node;
  if (c.configPresent) WriteFileBytes("ZGAME.CFG", std::vector<uint8_t>(118, 0));
  if (!c.dropFile.empty()) WriteFileBytes("DORINFO1.DEF", {c.dropFile.begin(), c.dropFile.end()});
  EXPECT_EQ(RunModeFor(ParseCommandLine(c.arguments)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RunChoice,
    testing::Values(
        ChoiceCase{"DrawWithoutConfig", {"/p"}, false, kDorinfo, RunMode::kDraw},
        ChoiceCase{"DialogAsked", {"/C"}, true, kDorinfo, RunMode::kConfigure},
        ChoiceCase{"DoorConfigured", {}, true, kDorinfo, RunMode::kDoor},
        ChoiceCase{"NotAModeIsTheDoor", {"/P2"}, true, "", RunMode::kDoor},
        ChoiceCase{"UnconfiguredAlone", {}, false, "", RunMode::kConfigure},
        ChoiceCase{"UnconfiguredLocalCaller", {}, false, With(kDorinfo, "COM1", "COM0"), RunMode::kConfigure},
        ChoiceCase{"UnconfiguredRemoteCaller", {}, false, kDorinfo, RunMode::kDoor},
        // Its port is local, but a number that is not one leaves the line in doubt.
        ChoiceCase{"UnreadableDropFileMayBeRemote", {}, false,
                   With(With(kDorinfo, "COM1", "COM0"), "\r\n50\r\n", "\r\nfifty\r\n"), RunMode::kDoor},
        ChoiceCase{"HandedOverByNode", {"--node", "2"}, false, "", RunMode::kDoor},
        ChoiceCase{"HandedOverLocalDropFile", {"--dropfile", "DORINFO1.DEF"}, false, With(kDorinfo, "COM1", "COM0"),
                   RunMode::kDoor}),
    [](const auto& info) { return std::string(info.param.name); });

// The door log names the mode the first argument asked for.
TEST(RunChoice, LogNames) {
  EXPECT_STREQ(RunModeName(AskedRunMode("")), "door");
  EXPECT_STREQ(RunModeName(AskedRunMode("/p")), "draw");
  EXPECT_STREQ(RunModeName(AskedRunMode("/C")), "config");
}

}  // namespace
