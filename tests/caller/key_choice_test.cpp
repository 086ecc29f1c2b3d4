/*
 * Checks how a typed key becomes one of the offered choices: it is folded to the requested case,
 * looked up, and returned as folded. WaitChoice does this for incoming keys until one fits.
 */
#include "caller/key_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "caller/caller.h"
#include "fakes/fake_platform.h"

namespace {

using namespace std::string_view_literals;

struct ChoiceCase {
  const char* name;
  uint8_t key;
  std::string_view offered;
  KeyFold fold;
  std::optional<char> chosen;
};

class ChosenKeyTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChosenKeyTest, FoldsThenLooksAmongTheOffered) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChosenKey(c.key, c.offered, c.fold), c.chosen);
}

// Only ASCII letters fold: 0xE1 less 0x20 would be 0xC1, which is offered, yet nothing is chosen.
// The sv suffix keeps the NUL inside the offered text, so key 0 is refused even though it is in
// the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenKeyTest,
    testing::Values(ChoiceCase{"LowerCaseTypedForUpper", 'y', "YN", KeyFold::kUpper, 'Y'},
                    ChoiceCase{"UpperCaseTypedForLower", 'A', "abcdh-", KeyFold::kLower, 'a'},
                    ChoiceCase{"UnfoldedLetterIsNotItsOtherCase", 'y', "Y", KeyFold::kNone, std::nullopt},
                    ChoiceCase{"NotOffered", 'q', "YN", KeyFold::kUpper, std::nullopt},
                    ChoiceCase{"DigitPastTheRange", '7', "0123456", KeyFold::kNone, std::nullopt},
                    ChoiceCase{"PunctuationIsNotFolded", '-', "abcdh-", KeyFold::kLower, '-'},
                    ChoiceCase{"EnterWhenOffered", '\r', "Y\rN", KeyFold::kUpper, '\r'},
                    // An extended key arrives as NUL first; it is never a choice.
                    ChoiceCase{"NulNeverChosen", 0, "Y\0"sv, KeyFold::kUpper, std::nullopt},
                    ChoiceCase{"HighByteIsNotALetter", 0xE1, "\xC1"sv, KeyFold::kUpper, std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Keys not offered are passed over without echo; the chosen key is kept as typed.
TEST(WaitChoiceTest, SkipsUnofferedKeys) {
  FakePlatform fake;
  Caller caller{fake.platform};
  caller.session.commPort = 1;
  caller.session.minutesLeft = 60;
  fake.line.type("xQn");

  EXPECT_EQ(WaitChoice(caller, "YN", KeyFold::kUpper), 'N');

  // The session keeps the raw 'n' while the call returns the folded 'N', so code that acts on the
  // choice must use the return value.
  EXPECT_EQ(caller.session.lastKey, 'n');
  EXPECT_EQ(fake.line.sent(), "");
}

}  // namespace
