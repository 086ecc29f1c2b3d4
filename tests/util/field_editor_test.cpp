/*
 * Runs EditField on a fake console with scripted keys and compares the returned text, the
 * finishing letter, the painted cells and the cursor. The whole script is queued before EditField
 * starts, so it has to end with a key that finishes the edit. A recording keyboard sits between
 * the console and that queue and notes the cursor at each read, which makes states visible that
 * are gone once EditField returns. A table covers the editing rules; the tests after it look at
 * cursor shape and movement, the state left behind and the right edge of the screen.
 */
#include "util/field_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_platform.h"

namespace {

// Built from a list because a string made from a literal would end at the leading zero.
// Extended(72) is the two bytes 0 and 72, which the editor takes in two reads.
std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

const std::string kEnter = "\r";
const std::string kBackspace = "\b";
const std::string kEsc = "\x1b";
const std::string kHome = Extended(71);
const std::string kUp = Extended(72);
const std::string kLeft = Extended(75);
const std::string kRight = Extended(77);
const std::string kEnd = Extended(79);
const std::string kDown = Extended(80);
const std::string kIns = Extended(82);
const std::string kDel = Extended(83);
const std::string kF1 = Extended(59);

constexpr int kStartColumn = 10;
constexpr int kRow = 5;
// Background 1 in the high four bits and foreground 14 in the low four, matching the colours
// edit() passes: 1 * 16 + 14 = 0x1E.
constexpr uint8_t kYellowOnBlue = 0x1E;

// Notes where the screen cursor stood and its shape each time a key is read.
class WatchedKeyboard : public Keyboard {
 public:
  struct Seen {
    int column;
    int row;
    std::pair<int, int> shape;
  };
  WatchedKeyboard(Keyboard& keys, ScreenConsole& console) : keys_(keys), console_(console) {}
  bool keyPressed() override { return keys_.keyPressed(); }
  uint8_t readKey() override {
    // The state is noted before the key is handed over, so an entry shows the effect of the keys
    // before it, not of its own. An extended key leaves two entries.
    seen.push_back({console_.cursorColumn(), console_.cursorRow(), console_.cursorShape()});
    return keys_.readKey();
  }
  std::vector<Seen> seen;

 private:
  Keyboard& keys_;
  ScreenConsole& console_;
};

class FieldEditorTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so `watched` is ready to be installed. It refers
  // to `fake`, which must therefore stay declared ahead of it.
  FieldEditorTest() { fake.console.setKeyboard(&watched); }

  char edit(std::string& text, int16_t width, char mask, char mode, const std::string& keys,
            int column = kStartColumn) {
    // The field begins wherever the cursor stands, so the cursor has to be placed before EditField
    // is called.
    fake.console.moveCursor(column, kRow);
    fake.keyboard.press(keys);
    // `text` is both the preset and the result, changed in place; the return value is the letter
    // of the finishing key.
    return EditField(fake.console, text, 14, 1, width, mask, mode);
  }
  // Reads the glyphs on the screen, not the text, so a masked field gives its stars and unused
  // columns give blanks.
  std::string cells(int fromColumn, int count) const {
    std::string glyphs;
    for (int c = fromColumn; c < fromColumn + count; ++c) glyphs.push_back(static_cast<char>(screen().cell(c, kRow).glyph));
    return glyphs;
  }
  const Screen& screen() const { return fake.console.screen(); }

  FakePlatform fake;
  WatchedKeyboard watched{fake.keyboard, fake.console};
};

// A mask of ' ' shows the text as it is, any other here is painted in place of each character.
// `letter` is E for Enter, U for Up and D for Down. `field` must be exactly `width` long, padded
// with blanks, as it is compared with that many cells.
struct EditCase {
  const char* name;
  std::string preset;
  int16_t width;
  char mask;
  char mode;
  std::string keys;
  std::string text;  // returned
  char letter;
  std::string field;  // the field's cells on return
  int cursorColumn;   // where the cursor stood when the finishing key was read
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class EditFieldCases : public FieldEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldCases, KeysGiveTextCellsAndCursor) {
  const EditCase& c = GetParam();
  std::string text = c.preset;

  EXPECT_EQ(edit(text, c.width, c.mask, c.mode, c.keys), c.letter);

  EXPECT_EQ(text, c.text);
  EXPECT_EQ(cells(kStartColumn, c.width), c.field);
  // The blanks after the text must carry the field's colours too, so the loop covers the full
  // width.
  for (int column = kStartColumn; column < kStartColumn + c.width; ++column)
    EXPECT_EQ(screen().cell(column, kRow).attribute, kYellowOnBlue) << "column " << column;
  // The cells on either side must still equal a default Cell, which shows that painting stayed
  // inside the field.
  EXPECT_EQ(screen().cell(kStartColumn - 1, kRow), Screen::Cell{}) << "left of the field";
  EXPECT_EQ(screen().cell(kStartColumn + c.width, kRow), Screen::Cell{}) << "right of the field";
  ASSERT_FALSE(watched.seen.empty());
  // The last read belongs to the finishing key, so its column is where the edit ended: in
  // HomeAndEnd four characters from column 10 give 14. After the return the cursor has already
  // moved to the next row.
  EXPECT_EQ(watched.seen.back().column, c.cursorColumn);
  EXPECT_EQ(watched.seen.back().row, kRow);
  // Leftover keys would mean that the edit finished before the end of the script.
  EXPECT_TRUE(fake.keyboard.exhausted());

  // Leaving: light grey on black, a line end, the underline cursor.
  EXPECT_EQ(screen().attribute(), 0x07);
  EXPECT_EQ(screen().cursorColumn(), 1);
  EXPECT_EQ(screen().cursorRow(), kRow + 1);
  EXPECT_EQ(fake.console.cursorShape(), std::make_pair(6, 7));
}

// NumericTakesMinusAndDotAnywhere goes "12", "-12", "-12."; two Lefts put the cursor before the 2
// and the dot makes "-1.2.", cursor at 13. In a full field, typing at the end is dropped, but
// inserting earlier pushes the last character out: ABCDE becomes XABCD. Proper case differs by
// source: typed "tEST cALLER" only has its word starts raised, giving "TEST CALLER", while the
// same preset becomes "Test Caller".
INSTANTIATE_TEST_SUITE_P(
    FieldEditor, EditFieldCases,
    ::testing::Values(
        EditCase{"PresetLongerThanWidthIsCut", "ABCDEFGH", 5, ' ', 'N', kEnter, "ABCDE", 'E', "ABCDE", 15},
        EditCase{"SingleSpacePresetIsEmpty", " ", 4, ' ', 'N', kEnter, "", 'E', "    ", 10},
        EditCase{"ShorterPresetIsPaintedToTheWidth", "AB", 5, ' ', 'N', kEnter, "AB", 'E', "AB   ", 12},
        EditCase{"NumericPresetKeepsItsDigits", "12a", 5, ' ', '#', kEnter, "12", 'E', "12   ", 12},
        EditCase{"NumericDropsLettersAndSpaces", "", 8, ' ', '#', "1a 2Z\t3" + kEnter, "123", 'E', "123     ", 13},
        EditCase{"NumericTakesMinusAndDotAnywhere", "12", 8, ' ', '#', kHome + "-" + kEnd + "." + kLeft + kLeft + "." + kEnter,
                 "-1.2.", 'E', "-1.2.   ", 13},
        EditCase{"EscThenEnterGivesEmpty", "250", 5, ' ', '#', kEsc + kEnter, "", 'E', "     ", 10},
        EditCase{"EscThenTypingStartsAfresh", "250", 5, ' ', '#', kEsc + "7" + kEnter, "7", 'E', "7    ", 11},
        EditCase{"TypingAtTheEndOfAFullFieldIsIgnored", "ABCDE", 5, ' ', 'N', "X" + kEnter, "ABCDE", 'E', "ABCDE", 15},
        EditCase{"InsertInAFullFieldPushesTheLastOut", "ABCDE", 5, ' ', 'N', kHome + "X" + kEnter, "XABCD", 'E', "XABCD",
                 11},
        EditCase{"InsertInside", "ABD", 5, ' ', 'N', kLeft + "C" + kEnter, "ABCD", 'E', "ABCD ", 13},
        EditCase{"OverwriteReplaces", "ABCDE", 5, ' ', 'N', kIns + kHome + "XY" + kEnter, "XYCDE", 'E', "XYCDE", 12},
        EditCase{"OverwriteAtTheEndAppends", "AB", 5, ' ', 'N', kIns + "C" + kEnter, "ABC", 'E', "ABC  ", 13},
        EditCase{"InsTwiceIsInsertAgain", "ABC", 5, ' ', 'N', kIns + kIns + kHome + "X" + kEnter, "XABC", 'E', "XABC ", 11},
        EditCase{"BackspaceAtPositionOneDoesNothing", "ABC", 5, ' ', 'N', kHome + kBackspace + kEnter, "ABC", 'E', "ABC  ",
                 10},
        EditCase{"BackspaceDeletesLeftOfTheCursor", "ABCD", 5, ' ', 'N', kLeft + kLeft + kBackspace + kEnter, "ACD", 'E',
                 "ACD  ", 11},
        EditCase{"BackspaceInAnEmptyFieldDoesNothing", "", 5, ' ', 'N', kBackspace + kEnter, "", 'E', "     ", 10},
        EditCase{"LeftAtTheStartDoesNothing", "AB", 5, ' ', 'N', kHome + kLeft + "X" + kEnter, "XAB", 'E', "XAB  ", 11},
        EditCase{"RightAfterTheEndDoesNothing", "AB", 5, ' ', 'N', kRight + "X" + kEnter, "ABX", 'E', "ABX  ", 13},
        EditCase{"RightMovesOverACharacter", "AB", 5, ' ', 'N', kHome + kRight + "X" + kEnter, "AXB", 'E', "AXB  ", 12},
        EditCase{"HomeAndEnd", "ABC", 5, ' ', 'N', kHome + kEnd + "D" + kEnter, "ABCD", 'E', "ABCD ", 14},
        EditCase{"DelRemovesTheCharacterUnderTheCursor", "ABC", 5, ' ', 'N', kHome + kRight + kDel + kEnter, "AC", 'E',
                 "AC   ", 11},
        EditCase{"DelAfterTheEndDoesNothing", "ABC", 5, ' ', 'N', kDel + kEnter, "ABC", 'E', "ABC  ", 13},
        EditCase{"OtherExtendedKeysAreIgnored", "AB", 5, ' ', 'N', kF1 + "C" + kEnter, "ABC", 'E', "ABC  ", 13},
        EditCase{"ControlCharactersAreTyped", "", 5, ' ', 'N', "\x04" + kEnter, "\x04", 'E', "\x04    ", 11},
        EditCase{"UpFinishesWithTheTextSoFar", "12", 5, ' ', '#', "3" + kUp, "123", 'U', "123  ", 13},
        EditCase{"DownFinishesWithTheTextSoFar", "12", 5, ' ', '#', kLeft + kDown, "12", 'D', "12   ", 11},
        EditCase{"ProperCaseTyped", "", 12, ' ', 'P', "tEST cALLER" + kEnter, "TEST CALLER", 'E', "TEST CALLER ", 21},
        EditCase{"ProperCaseLeavesTheRestAsTyped", "", 12, ' ', 'P', "joHN doe" + kEnter, "JoHN Doe", 'E', "JoHN Doe    ",
                 18},
        EditCase{"ProperCasePreset", "tEST cALLER", 12, ' ', 'p', kEnter, "Test Caller", 'E', "Test Caller ", 21},
        EditCase{"UpperCase", "ab", 5, ' ', 'u', "c" + kEnter, "ABC", 'E', "ABC  ", 13},
        EditCase{"LowerCase", "AB", 5, ' ', 'L', "C" + kEnter, "abc", 'E', "abc  ", 13},
        EditCase{"MaskShowsStarsForTyping", "", 5, '*', 'N', "abc" + kEnter, "abc", 'E', "***  ", 13},
        EditCase{"MaskShowsStarsForThePreset", "xy", 5, '*', 'N', kEnter, "xy", 'E', "**   ", 12},
        EditCase{"MaskInsertInAFullField", "abcde", 5, '*', 'N', kHome + "X" + kEnter, "Xabcd", 'E', "*****", 11},
        EditCase{"MaskOverwrite", "abc", 5, '*', 'N', kIns + kHome + "Z" + kEnter, "Zbc", 'E', "***  ", 11},
        EditCase{"MaskBackspace", "abc", 5, '*', 'N', kBackspace + kEnter, "ab", 'E', "**   ", 12}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Ins switches the cursor between underline and block.
TEST_F(FieldEditorTest, InsTogglesCursorShape) {
  fake.console.setCursorShape(4, 7);  // whatever it was, entry leaves it alone
  std::string text = "AB";

  edit(text, 5, ' ', 'N', kIns + kIns + kIns + kEnter);

  std::vector<std::pair<int, int>> shapes;
  for (const auto& seen : watched.seen) shapes.push_back(seen.shape);
  // Seven reads: two for each Ins and one for Enter. The first pair still shows the shape from
  // before the edit; then Ins turns to block (0, 7), back to underline (6, 7) and to block again,
  // which Enter sees.
  const std::vector<std::pair<int, int>> expected{{4, 7}, {4, 7}, {0, 7}, {0, 7}, {6, 7}, {6, 7}, {0, 7}};
  EXPECT_EQ(shapes, expected);
  EXPECT_EQ(fake.console.cursorShape(), std::make_pair(6, 7)) << "left in overwrite mode, still the underline";
}

TEST_F(FieldEditorTest, CursorFollowsEveryMove) {
  std::string text = "ABC";

  edit(text, 5, ' ', 'N', kHome + kRight + kRight + kLeft + kEnd + kEnter);

  std::vector<int> columns;
  for (const auto& seen : watched.seen) columns.push_back(seen.column);
  // Each extended key is two reads: the 0 and the scan code.
  const std::vector<int> expected{13, 13, 10, 10, 11, 11, 12, 12, 11, 11, 13};
  EXPECT_EQ(columns, expected);
}

TEST_F(FieldEditorTest, LeavingKeepsTheFieldShown) {
  // A colour set before the edit is not brought back: the x written afterwards comes out in 0x07,
  // at column 1 of the next row.
  fake.console.textColor(4);
  std::string text = "42";

  edit(text, 4, ' ', '#', kEnter);
  fake.console.writePlain("x");

  EXPECT_EQ(cells(kStartColumn, 4), "42  ");
  EXPECT_EQ(screen().cell(kStartColumn, kRow).attribute, kYellowOnBlue);
  EXPECT_EQ(screen().cell(1, kRow + 1), (Screen::Cell{'x', 0x07}));
}

// A field wider than the room left on the row ends one column before the right edge, so
// the cursor never wraps onto the next row.
TEST_F(FieldEditorTest, FieldIsCutAtTheRightEdge) {
  std::string text;

  // From column 76 a width of 10 would run past column 80. The field is cut to the four columns 76
  // to 79, so E and F find it full and are dropped.
  edit(text, 10, ' ', 'N', "ABCDEF" + kEnter, 76);

  EXPECT_EQ(text, "ABCD");
  // Five cells are read to take in column 80, which stays blank and keeps the default colour: it
  // is only the cursor's place after the last character.
  EXPECT_EQ(cells(76, 5), "ABCD ");
  EXPECT_EQ(screen().cell(80, kRow).attribute, 0x07);
  EXPECT_EQ(watched.seen.back().column, 80);
  EXPECT_EQ(watched.seen.back().row, kRow);
}

// SetCursorShape loads the scan lines of each shape.
TEST_F(FieldEditorTest, CursorShapeScanLines) {
  // Index 0 is the underline, 1 a lower half block and 2 the full block. All calls share one
  // console, so each must replace the shape the one before it set.
  const std::vector<std::pair<int16_t, std::pair<int, int>>> table{{0, {6, 7}}, {1, {4, 7}}, {2, {0, 7}}};
  for (const auto& [index, lines] : table) {
    SetCursorShape(fake.console, index);
    EXPECT_EQ(fake.console.cursorShape(), lines) << "index " << index;
  }
}

}  // namespace
