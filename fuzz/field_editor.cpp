// The field editor's keys from any bytes (0 and a scan code is an extended key), with any
// start column, width, mask, mode and preset: it ends only on Enter, Up or Down, the text
// fits the field and obeys the mode, and the field on the screen shows the text (or its
// mask) padded with blanks. Once the keys run out, Enter ends the edit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "sysop_terminal/screen_console.h"
#include "util/field_editor.h"

namespace {

class BytesKeyboard : public Keyboard {
 public:
  BytesKeyboard(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool keyPressed() override { return true; }
  uint8_t readKey() override { return next_ < size_ ? data_[next_++] : 13; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

constexpr int kRow = 10;

// The screen's controls; typed, only line feed and bell reach the text.
bool IsControl(uint8_t c) { return c == '\r' || c == '\n' || c == '\b' || c == '\a'; }
bool IsTypedControl(uint8_t c) { return c == '\n' || c == '\a'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int startColumn = data[0] % Screen::kColumns + 1;
  const auto width = static_cast<int16_t>(data[1] | data[2] << 8);
  const char mask = data[3] & 1 ? '*' : ' ';
  const char mode = "ULP#ux "[data[4] % 7];
  const size_t presetLength = std::min<size_t>(data[5] % 100, size - 6);
  std::string text(reinterpret_cast<const char*>(data + 6), presetLength);
  const size_t keys = 6 + presetLength;

  ScreenConsole console;
  BytesKeyboard keyboard(data + keys, size - keys);
  console.setKeyboard(&keyboard);
  console.moveCursor(startColumn, kRow);
  const char finish = EditField(console, text, 14, 1, width, mask, mode);

  FUZZ_CHECK(finish == 'E' || finish == 'U' || finish == 'D');
  const int fieldWidth = std::clamp<int>(width, 0, std::max(0, 79 - startColumn + 1));
  FUZZ_CHECK(static_cast<int>(text.size()) <= fieldWidth);
  const char upperMode = mode == 'u' ? 'U' : mode;
  for (const char c : text) {
    if (upperMode == '#') FUZZ_CHECK((c >= '0' && c <= '9') || c == '-' || c == '.');
    if (upperMode == 'U') FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
    if (upperMode == 'L') FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
  }
  const Screen& screen = console.screen();
  FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kColumns);
  FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows);
  // A control typed as text moves the cursor as it is written, as on the PC's console.
  if (std::none_of(data + 6, data + keys, IsControl) && std::none_of(data + keys, data + size, IsTypedControl)) {
    for (int i = 0; i < fieldWidth; ++i) {
      const char shown = i < static_cast<int>(text.size()) ? (mask != ' ' ? mask : text[i]) : ' ';
      FUZZ_CHECK(screen.cell(startColumn + i, kRow).glyph == static_cast<uint8_t>(shown));
    }
  }
  return 0;
}
