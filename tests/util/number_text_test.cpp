/*
 * Holds ParseNumber to a table of texts and DecimalText to a few values, down to the lowest
 * int32_t. A rejected text gives 0, just as "0" does, so the table shows acceptance only through
 * its nonzero results.
 */
#include "util/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
  std::string text;
  int32_t expected;
};

class ParseNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, ReadsTheWholeText) {
  EXPECT_EQ(ParseNumber(GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << "\"";
}

// Leading blanks, a sign and then $ for hexadecimal are accepted; a tab, a trailing blank or a
// stray character spoils the whole text. The sign counts in the range check: $80000000 is
// 2147483648, one too many, yet with a minus it is INT32_MIN.
INSTANTIATE_TEST_SUITE_P(Cases, ParseNumberTest,
                         testing::Values(NumberCase{"42", 42}, NumberCase{"  -7", -7}, NumberCase{"+$1E", 30},
                                         NumberCase{"$ff", 255}, NumberCase{"$Ff", 255}, NumberCase{"-$1E", -30},
                                         NumberCase{"007", 7}, NumberCase{"0", 0}, NumberCase{"", 0},
                                         NumberCase{"   ", 0}, NumberCase{"-", 0}, NumberCase{"+", 0},
                                         NumberCase{"$", 0}, NumberCase{"$-1", 0}, NumberCase{"12 ", 0},
                                         NumberCase{"\t12", 0}, NumberCase{"1.5", 0}, NumberCase{"12a", 0},
                                         NumberCase{"$1G", 0}, NumberCase{"- 1", 0}, NumberCase{"2147483647", 2147483647},
                                         NumberCase{"2147483648", 0}, NumberCase{"-2147483648", INT32_MIN},
                                         NumberCase{"-2147483649", 0}, NumberCase{"$7FFFFFFF", 2147483647},
                                         NumberCase{"$80000000", 0}, NumberCase{"-$80000000", INT32_MIN},
                                         NumberCase{"99999999999999999999", 0}));

// Plain digits, with a minus for negatives.
TEST(DecimalTextTest, PlainDigitsAndMinus) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(1000), "1000");
  EXPECT_EQ(DecimalText(-5), "-5");
  // The magnitude, 2147483648, does not fit int32_t, so negating the value first would overflow.
  EXPECT_EQ(DecimalText(INT32_MIN), "-2147483648");
}

}  // namespace
