// The draw's report lines, gathered in batches, against the same lines written one by one
// to a console that lays out every row on its screen: the log and the screen afterwards
// are the same, whatever the owners hold and wherever a batch ends.

#include "draw/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/logged_console.h"

namespace {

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
  LoggedConsole batched(LoggedConsole::Rows::kStraight);
  LoggedConsole oneByOne(LoggedConsole::Rows::kFromTheScreen);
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
  ExpectSameLogAndScreen(batched, oneByOne);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReportLinesAgainstOneByOne, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
