#include "pc_screen/ansi_interpreter.h"

#include <vector>

#include "pc_screen/pc_attribute.h"

namespace {

constexpr uint8_t kEscape = 27;
constexpr size_t kLongestParameters = 128;
// ANSI colour order (black red green yellow blue magenta cyan white) to PC colour numbers.
constexpr uint8_t kPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::vector<int> SplitParameters(const std::string& text) {
  std::vector<int> values;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) value = 9999;
    } else if (c == ';') {
      values.push_back(value);
      value = -1;
    }
  }
  values.push_back(value);
  return values;
}

}  // namespace

void AnsiInterpreter::feed(uint8_t byte) {
  switch (state_) {
    case State::kText:
      if (byte == kEscape) {
        state_ = State::kEscape;
      } else {
        screen_.put(byte);
      }
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kParameters;
        parameters_.clear();
        quoted_ = false;
        overlong_ = false;
      } else {
        // A lone escape followed by anything but '[': ANSI.SYS shows neither.
        state_ = State::kText;
      }
      return;
    case State::kParameters:
      // Key reassignment quotes its strings (ESC[0;68;"dir";13p): letters inside them do
      // not end the sequence.
      if (quoted_) {
        if (byte == '"') quoted_ = false;
      } else if (byte == '"') {
        quoted_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        // Any final byte ends it, as in ANSI.SYS, because anything may reach this screen.
        // StripAnsi (caller/door_output.cpp) keeps its own narrower grammar: it filters only
        // the door's texts, for callers without ANSI, and its bytes must stay as they are.
        state_ = State::kText;
        if (!overlong_) perform(byte);
        return;
      }
      if (parameters_.size() < kLongestParameters) {
        parameters_ += static_cast<char>(byte);
      } else if (quoted_) {
        state_ = State::kText;  // a quote that never closes must not swallow the screen
      } else {
        overlong_ = true;
      }
      return;
  }
}

int AnsiInterpreter::parameter(size_t index, int fallback) const {
  const std::vector<int> values = SplitParameters(parameters_);
  if (index >= values.size() || values[index] < 0) return fallback;
  return values[index];
}

void AnsiInterpreter::perform(uint8_t final) {
  // Private or quoted parameters ("?", "=", quotes of key reassignment) are never acted on.
  const bool plain = parameters_.find_first_not_of("0123456789;") == std::string::npos;
  if (!plain) return;
  const int column = screen_.cursorColumn();
  const int row = screen_.cursorRow();
  switch (final) {
    case 'm':
      selectGraphicRendition();
      break;
    case 'J':
      screen_.clear();
      break;
    case 'K':
      screen_.eraseToEndOfLine();
      break;
    case 'H':
    case 'f':
      screen_.moveCursor(parameter(1, 1), parameter(0, 1));
      break;
    case 'A':
      screen_.moveCursor(column, row - parameter(0, 1));
      break;
    case 'B':
      screen_.moveCursor(column, row + parameter(0, 1));
      break;
    case 'C':
      screen_.moveCursor(column + parameter(0, 1), row);
      break;
    case 'D':
      screen_.moveCursor(column - parameter(0, 1), row);
      break;
    case 's':
      savedColumn_ = column;
      savedRow_ = row;
      break;
    case 'u':
      screen_.moveCursor(savedColumn_, savedRow_);
      break;
    default:
      break;  // swallowed: key reassignment (p), status reports (n), modes (h, l), ...
  }
}

void AnsiInterpreter::selectGraphicRendition() {
  using namespace pc_attribute;
  uint8_t attribute = screen_.attribute();
  for (int value : SplitParameters(parameters_)) {
    if (value < 0) value = 0;
    if (value == 0) {
      attribute = Screen::kLightGreyOnBlack;
    } else if (value == 1) {
      attribute |= kBrightMask;
    } else if (value == 5) {
      attribute |= kBlinkMask;
    } else if (value == 7) {
      // Reverse swaps the two colours; bright and blink stay where they are.
      attribute = static_cast<uint8_t>((attribute & (kBrightMask | kBlinkMask)) | BackgroundBits(attribute & kColourMask) |
                                       Background(attribute));
    } else if (value >= 30 && value <= 37) {
      attribute = static_cast<uint8_t>((attribute & ~kColourMask) | kPcColor[value - 30]);
    } else if (value >= 40 && value <= 47) {
      attribute = static_cast<uint8_t>((attribute & ~kBackgroundMask) | BackgroundBits(kPcColor[value - 40]));
    }
  }
  screen_.setAttribute(attribute);
}
