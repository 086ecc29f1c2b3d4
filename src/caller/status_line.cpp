#include "caller/status_line.h"

#include <string>

#include "caller/caller.h"
#include "util/text.h"

namespace {

constexpr int kStatusRow = 24;
constexpr int kDigitsColumn = 74;
constexpr int kBlue = 1;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;

}  // namespace

// Painted with the console's own colours; the cursor goes back where it was, so a prompt
// being typed into continues undisturbed.
void DrawStatusLine(Caller& caller) {
  LocalConsole& console = caller.platform.console;
  SessionState& session = caller.session;
  const int column = console.cursorColumn();
  const int row = console.cursorRow();

  std::string digits = caller.minutesLeftText();
  digits.insert(0, 5 - digits.size(), '0');

  console.textColor(kBlue);
  console.textBackground(kLightGrey);
  std::string line = " " + session.callerName;
  line += Spaces(static_cast<int16_t>(61 - static_cast<int>(line.size())));
  line += "Time Left: [     ] ";
  console.moveCursor(1, kStatusRow);
  console.writePlain(line);

  console.textColor(kRed);
  console.moveCursor(kDigitsColumn, kStatusRow);
  console.writePlain(digits);

  console.textColor(kLightGrey);
  console.textBackground(kBlack);
  console.moveCursor(column, row);
}
