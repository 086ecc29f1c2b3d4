// The draw's report lines, gathered in batches, against the same lines written one by one
// to a console that lays out every row on its screen: the log and the screen afterwards
// are the same, whatever the owners hold and wherever a batch ends.

#include "draw/report_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc_screen/screen.h"
#include "sysop_terminal/screen_console.h"
#include "sysop_terminal/text_stream_display.h"

namespace {

// The display made to take every row from the screen, none straight.
class RowByRowDisplay : public TextStreamDisplay {
 public:
  using TextStreamDisplay::TextStreamDisplay;
  bool takesFinishedRows() const override { return false; }
};

// One console logging to a file.
class LoggedConsole {
 public:
  explicit LoggedConsole(bool straight) : file_(std::tmpfile()) {
    if (straight) {
      display_ = std::make_unique<TextStreamDisplay>(fileno(file_), console.screen());
    } else {
      display_ = std::make_unique<RowByRowDisplay>(fileno(file_), console.screen());
    }
    console.setDisplay(display_.get());
  }
  ~LoggedConsole() {
    console.setDisplay(nullptr);
    display_.reset();
    std::fclose(file_);
  }
  std::string log() {
    console.finish();
    std::string text(static_cast<size_t>(lseek(fileno(file_), 0, SEEK_END)), '\0');
    if (pread(fileno(file_), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) ADD_FAILURE();
    return text;
  }
  std::vector<Screen::Cell> cells() {
    std::vector<Screen::Cell> all;
    for (int row = 1; row <= Screen::kRows; ++row)
      for (int column = 1; column <= Screen::kColumns; ++column) all.push_back(console.screen().cell(column, row));
    all.push_back({static_cast<uint8_t>(console.cursorColumn()), static_cast<uint8_t>(console.cursorRow())});
    return all;
  }

  ScreenConsole console;

 private:
  FILE* file_;
  std::unique_ptr<TextStreamDisplay> display_;
};

// A line as the draw makes one: an owner from the file, a literal, and whether it ends.
struct Line {
  std::string owner;
  bool lineEnd = true;
};

std::vector<Line> Plain(int count) {
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) lines.push_back({"Caller " + std::to_string(i)});
  return lines;
}

struct Case {
  const char* name;
  std::vector<Line> lines;
};

std::vector<Line> Around(std::vector<Line> middle) {
  std::vector<Line> lines = Plain(40);
  lines.insert(lines.end(), middle.begin(), middle.end());
  const std::vector<Line> after = Plain(40);
  lines.insert(lines.end(), after.begin(), after.end());
  return lines;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"BatchesOfThousands", Plain(5000)},
      {"LineFeedInAnOwner", Around({{"Line\nFeed"}, {"after"}})},
      {"Cp437AndControls", Around({{"J\x81rgen M\x94ller"}, {"\x01\x02 Smiley"}, {"Tab\there"}, {"Del\x7f"}})},
      {"WrapsPastARow", Around({{std::string(35, 'M')}, {std::string(35, 'N')}})},
      {"NoLineEnd", Around({{"Dot", false}, {"Eve"}, {"Fay", false}, {"Gus", false}})},
      {"TrailingBlanksAndEmpty", Around({{"Trailing   "}, {""}, {"   "}})},
  };
  return cases;
}

// What the draw appends after an owner: long enough, with an owner of 35, to pass a row.
constexpr char kMiddle[] = " - Monthly Super JackPOT - 13579 - ";
constexpr char kNotToday[] = "Not Processed Today.";

class ReportLinesAgainstOneByOne : public testing::TestWithParam<Case> {};

TEST_P(ReportLinesAgainstOneByOne, SameLogAndScreen) {
  LoggedConsole batched(true);
  LoggedConsole oneByOne(false);
  ReportLines lines(batched.console);
  int made = 0;
  for (const Line& line : GetParam().lines) {
    if (++made % 30 == 0) lines.flush();  // as the draw does at each block's end
    std::string field = line.owner;
    field.resize(40, '?');  // the reach past the owner's length is read, not shown
    const bool wraps = line.owner.size() == 35;
    lines.startLine();
    lines.appendFieldWithin<35>(field.data(), line.owner.size());
    std::string text = line.owner;
    if (wraps) {
      lines.appendLiteral(kMiddle);
      lines.appendLiteral(kNotToday);
      text = text + kMiddle + kNotToday;
    } else if (line.owner.empty() || line.owner.back() != ' ') {
      lines.appendLiteral(" - Loser.");
      text += " - Loser.";
    }
    if (line.lineEnd) {
      lines.endLine();
      oneByOne.console.writePlain(text);
      oneByOne.console.writeLineEnd();
    } else {
      lines.endWithoutLineEnd();
      oneByOne.console.writePlain(text);
    }
  }
  lines.flush();
  EXPECT_EQ(batched.cells(), oneByOne.cells());
  const std::string log = oneByOne.log();
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(batched.log(), log);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReportLinesAgainstOneByOne, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
