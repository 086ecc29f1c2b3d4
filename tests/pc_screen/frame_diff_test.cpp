// The cells a display repaints: those of the new frame that differ from the last painted
// one, and only where the terminal shows the screen.

#include "pc_screen/frame_diff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Edit {
  int column;
  int row;
  Screen::Cell cell;
};

Frame Blank() { return FrameOf(Screen()); }

Frame With(Frame frame, const std::vector<Edit>& edits) {
  for (const Edit& edit : edits) frame[(edit.row - 1) * Screen::kColumns + (edit.column - 1)] = edit.cell;
  return frame;
}

constexpr Screen::Cell kA{'A', Screen::kLightGreyOnBlack};
constexpr Screen::Cell kRedA{'A', 0x04};
constexpr Screen::Cell kBlank{' ', Screen::kLightGreyOnBlack};

struct DiffCase {
  const char* name;
  std::vector<Edit> last;  // on a blank frame
  std::vector<Edit> next;  // on a blank frame
  int rows;
  int columns;
  std::vector<CellChange> changes;
};

class FrameDiffTest : public testing::TestWithParam<DiffCase> {};

TEST_P(FrameDiffTest, RepaintsWhatChanged) {
  const DiffCase& c = GetParam();
  EXPECT_EQ(FrameDiff(With(Blank(), c.last), With(Blank(), c.next), c.rows, c.columns), c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameDiffTest,
    testing::Values(
        DiffCase{"SameFrame", {{5, 3, kA}}, {{5, 3, kA}}, 25, 80, {}},
        DiffCase{"NewGlyph", {}, {{5, 3, kA}}, 25, 80, {{5, 3, kA}}},
        DiffCase{"ColourOnly", {{5, 3, kA}}, {{5, 3, kRedA}}, 25, 80, {{5, 3, kRedA}}},
        DiffCase{"Erased", {{80, 25, kA}}, {}, 25, 80, {{80, 25, kBlank}}},
        DiffCase{"RowByRow", {}, {{9, 2, kA}, {1, 3, kA}, {2, 2, kA}}, 25, 80, {{2, 2, kA}, {9, 2, kA}, {1, 3, kA}}},
        // A terminal smaller than the screen: what it cannot show is not painted.
        DiffCase{"BelowTheTerminal", {}, {{1, 24, kA}, {1, 23, kA}}, 23, 80, {{1, 23, kA}}},
        DiffCase{"RightOfTheTerminal", {}, {{41, 1, kA}, {40, 1, kA}}, 25, 40, {{40, 1, kA}}},
        DiffCase{"NoRoomAtAll", {}, {{1, 1, kA}}, 0, 0, {}},
        // A terminal larger than the screen: only the screen's own cells.
        DiffCase{"LargerTerminal", {}, {{80, 25, kA}}, 50, 132, {{80, 25, kA}}}),
    [](const testing::TestParamInfo<DiffCase>& info) { return info.param.name; });

// An unknown frame repaints every cell shown.
TEST(FrameDiff, UnknownFrameRepaintsAll) {
  const std::vector<CellChange> changes = FrameDiff(UnknownFrame(), Blank(), 2, 3);
  const std::vector<CellChange> expected = {{1, 1, kBlank}, {2, 1, kBlank}, {3, 1, kBlank},
                                            {1, 2, kBlank}, {2, 2, kBlank}, {3, 2, kBlank}};
  EXPECT_EQ(changes, expected);
}

// Painting the changes brings the last frame to the new one, so the next paint of the same
// screen sends nothing.
TEST(FrameDiff, AppliedChangesLeaveNothing) {
  Screen screen;
  screen.setForeground(12);
  screen.moveCursor(79, 25);
  screen.put("HI there");  // wraps and scrolls
  Frame painted = UnknownFrame();
  ApplyChanges(painted, FrameDiff(painted, FrameOf(screen), Screen::kRows, Screen::kColumns));
  EXPECT_EQ(painted, FrameOf(screen));
  EXPECT_TRUE(FrameDiff(painted, FrameOf(screen), Screen::kRows, Screen::kColumns).empty());
}

// The frame is the screen as it shows, rows counted from the top after a scroll.
TEST(FrameDiff, FrameOfAScrolledScreen) {
  Screen screen;
  screen.moveCursor(1, 25);
  screen.put("last\r\n");
  const Frame frame = FrameOf(screen);
  EXPECT_EQ(frame[23 * Screen::kColumns].glyph, 'l');
  EXPECT_EQ(frame[24 * Screen::kColumns].glyph, ' ');
}

}  // namespace
