/*
 * Checks the text helpers on strings in memory and FileExists on real files in a temporary
 * directory. One table drives the helpers that take a text and return a text, while separate tests
 * cover single characters, runs and the 255-character limit. The file tests first put an entry on
 * disk, then ask for it by its bare name.
 */
#include "util/text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "fakes/fake_platform.h"

namespace {

// The function pointer lets one test body run every helper in the table; a helper must have
// exactly this signature to be listed.
struct TextCase {
  std::string (*operation)(std::string_view);
  std::string input;
  std::string expected;
};

class TextHelpers : public testing::TestWithParam<TextCase> {};

TEST_P(TextHelpers, GiveTheExpectedText) {
  const TextCase& c = GetParam();
  EXPECT_EQ(c.operation(c.input), c.expected) << "input: \"" << c.input << "\"";
}

// Trimming takes blanks only, so a tab stays. ProperCase starts a new word after a blank but not
// after an apostrophe or hyphen, hence O'neil. NumericOnly filters characters without reading a
// value: -1.5e3 loses its e and becomes -1.53.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextHelpers,
    testing::Values(TextCase{Trim, "   ", ""}, TextCase{Trim, "  a b  ", "a b"}, TextCase{Trim, "ab\t", "ab\t"},
                    TextCase{TrimRight, "  ab  ", "  ab"}, TextCase{TrimLeft, "  ab  ", "ab  "},
                    TextCase{TrimLeft, "\tab", "\tab"}, TextCase{ProperCase, "mcDONALD o'neil", "Mcdonald O'neil"},
                    TextCase{ProperCase, " jOHN smith-JONES", " John Smith-jones"}, TextCase{ProperCase, "", ""},
                    TextCase{ProperCase, "1st PLACE", "1st Place"},
                    TextCase{UpperText, "abc XYZ \x8e\x84", "ABC XYZ \x8e\x84"},
                    TextCase{LowerText, "ABC xyz \x8e\x84", "abc xyz \x8e\x84"},
                    TextCase{NumericOnly, "12a3", "123"}, TextCase{NumericOnly, "-1.5e3", "-1.53"},
                    TextCase{NumericOnly, "abc", ""}));

TEST(TextHelpers, OnlyAsciiLettersConvert) {
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('q'), 'q');
  // Bytes above 127 are negative where char is signed, and must still come back unchanged.
  EXPECT_EQ(LowerChar('\x8e'), '\x8e');
  EXPECT_EQ(LowerChar('@'), '@');  // the byte just below 'A'
  EXPECT_EQ(UpperChar('z'), 'Z');
  EXPECT_EQ(UpperChar('{'), '{');  // the byte just above 'z'
}

TEST(TextHelpers, RunsOfACharacterStopAt255) {
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-5), "");
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(RepeatChar(4, '\xc4'), "\xc4\xc4\xc4\xc4");
  EXPECT_EQ(RepeatChar(-1, 'x'), "");
  EXPECT_EQ(RepeatChar(300, 'x'), std::string(255, 'x'));
}

TEST(TextHelpers, ResultsAreCutTo255Characters) {
  const std::string longText(300, 'a');
  EXPECT_EQ(UpperText(longText), std::string(255, 'A'));
  EXPECT_EQ(ProperCase(longText).size(), 255u);
  EXPECT_EQ(Clip("abcdef", 4), "abcd");
  EXPECT_EQ(Clip("ab", 4), "ab");
  // Argument texts hold 255 characters too, so blanks past them are never seen.
  EXPECT_EQ(TrimRight(std::string(255, 'b') + "   "), std::string(255, 'b'));
}

class FileExistsTest : public testing::Test {
 protected:
  // Built anew for each test, since GoogleTest makes a fresh fixture object every time, so files
  // from one test cannot affect another.
  TemporaryDirectory directory;
};

TEST_F(FileExistsTest, FindsAFileInAnySpelling) {
  // Only the lower-case name is created, so finding the upper-case one depends on a match that
  // ignores case.
  WriteFileBytes("dorinfo1.def", {'x'});
  EXPECT_TRUE(FileExists("DORINFO1.DEF"));
  EXPECT_TRUE(FileExists("dorinfo1.def"));
  EXPECT_FALSE(FileExists("DORINFO2.DEF"));
}

TEST_F(FileExistsTest, ADirectoryIsNotAFile) {
  // Asserted because a failed mkdir would leave nothing there, and the check below would then pass
  // for the wrong reason.
  ASSERT_EQ(mkdir(InTestDirectory("TICKETS.DAT").c_str(), 0755), 0);
  EXPECT_FALSE(FileExists("TICKETS.DAT"));
}

TEST_F(FileExistsTest, AReadOnlyFileIsFound) {
  WriteFileBytes("ZGAME.CFG", {0});
  // Without write permission, a lookup that opened the file for writing could miss it.
  ASSERT_EQ(chmod(InTestDirectory("ZGAME.CFG").c_str(), 0444), 0);
  EXPECT_TRUE(FileExists("ZGAME.CFG"));
}

TEST_F(FileExistsTest, AnEmptyFileIsFound) {
  WriteFileBytes("TICKETS.DAT", {});
  EXPECT_TRUE(FileExists("TICKETS.DAT"));
}

TEST_F(FileExistsTest, AnEmptyNameIsNoFile) { EXPECT_FALSE(FileExists("")); }

}  // namespace
