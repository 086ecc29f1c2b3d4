/*
 * Edits one line of text in place, with the caller's string as the working copy. `EditField`
 * builds the editor at the current cursor, paints the field, then runs the key loop until Enter,
 * Up or Down ends it. The editor must be built before anything is written, because it takes the
 * field's row and first column from the cursor. Each change is made to the text and to its shown
 * form alike, and then either one character is written or the whole field is redrawn.
 */
#include "util/field_editor.h"

#include <algorithm>
#include <array>

#include "machine/pc_scan_codes.h"
#include "util/text.h"

namespace {

// These are indexes into the shape table of `SetCursorShape`.
constexpr int16_t kUnderline = 0;
constexpr int16_t kFullBlock = 2;

// Writing in the last column wraps the cursor (and scrolls on the last row), so a field
// must end one column before it.
constexpr int kLastUsableColumn = 79;

bool IsNumericKey(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

std::string ConvertPreset(const std::string& text, char mode) {
  switch (mode) {
    case 'U': return UpperText(text);
    case 'L': return LowerText(text);
    case 'P': return ProperCase(text);
    case '#': return NumericOnly(text);
    default: return Clip(text);
  }
}

// Keeps `text_` and `display_` equally long and at most `width_` characters. `position_` counts
// from 1 and may stand at `length() + 1`, the place for appending; the screen cursor belongs at
// `startColumn_ + position_ - 1`.
class FieldEditor {
 public:
  FieldEditor(LocalConsole& console, std::string& text, int16_t width, char mask, char mode)
      : console_(console), text_(text), mask_(mask), mode_(UpperChar(mode)) {
    text_ = ConvertPreset(text_, mode_);
    row_ = console_.cursorRow();
    startColumn_ = console_.cursorColumn();
    // From column 70 at most 79 - 70 + 1 = 10 columns fit. From column 80 nothing fits, the width
    // is 0 and typed characters are ignored.
    width_ = std::clamp<int>(width, 0, std::max(0, kLastUsableColumn - startColumn_ + 1));
    if (text_ == " ") text_.clear();
    // `text_` refers to the caller's string, so a preset too long for the field is shortened there
    // as well, even if no key is typed.
    if (static_cast<int>(text_.size()) > width_) text_.resize(width_);
    display_ = masking() ? std::string(text_.size(), mask_) : text_;
  }

  void paint(uint8_t foreground, uint8_t background) {
    console_.textColor(foreground);
    console_.textBackground(background);
    console_.writePlain(Spaces(static_cast<int16_t>(width_)));
    console_.moveCursor(startColumn_, row_);
    console_.writePlain(display_);
    // The cursor already stands behind the preset after the write, so typing starts by appending.
    position_ = length() + 1;
  }

  char edit() {
    for (;;) {
      const uint8_t key = console_.readKey();
      if (key == 0) {
        // A 0 announces an extended key, whose scan code is the next byte and must be read before
        // the loop goes on.
        if (const char finish = extendedKey(console_.readKey())) return finish;
        continue;
      }
      const char c = convertTyped(static_cast<char>(key));
      // Chooses by the raw key, not the converted character; only text to be typed uses `c`.
      switch (key) {
        case key_code::kEnter: return 'E';
        case key_code::kBackspace: deleteLeft(); break;
        case key_code::kEscape: clear(); break;
        default:
          if (mode_ != '#' || IsNumericKey(c)) type(c);
      }
    }
  }

 private:
  bool masking() const { return mask_ != ' '; }
  int length() const { return static_cast<int>(text_.size()); }
  char shown(char c) const { return masking() ? mask_ : c; }
  void placeCursor() { console_.moveCursor(startColumn_ + position_ - 1, row_); }

  // Returns the finishing letter, or 0 when editing goes on.
  char extendedKey(uint8_t scanCode) {
    switch (scanCode) {
      case scan_code::kUp: return 'U';
      case scan_code::kDown: return 'D';
      case scan_code::kHome: position_ = 1; placeCursor(); break;
      case scan_code::kEnd: position_ = length() + 1; placeCursor(); break;
      case scan_code::kLeft:
        if (position_ > 1) {
          --position_;
          placeCursor();
        }
        break;
      case scan_code::kRight:
        if (position_ <= length()) {
          ++position_;
          placeCursor();
        }
        break;
      case scan_code::kInsert:
        // `insert_` still holds the old state here: leaving insert mode shows the full block,
        // returning to it the underline.
        SetCursorShape(console_, insert_ ? kFullBlock : kUnderline);
        insert_ = !insert_;
        break;
      case scan_code::kDelete: deleteUnder(); break;
      default: break;
    }
    return 0;
  }

  char convertTyped(char c) const {
    switch (mode_) {
      case 'U': return UpperChar(c);
      case 'L': return LowerChar(c);
      // The test for position 1 must come first, as there is no character to the left to look at.
      // Letters inside a word keep the case they were typed in.
      case 'P': return position_ == 1 || text_[position_ - 2] == ' ' ? UpperChar(c) : c;
      default: return c;
    }
  }

  // Blanks the whole field first, so that a character left over from a longer text disappears,
  // then puts the cursor back at `position_`.
  void redraw() {
    console_.moveCursor(startColumn_, row_);
    console_.writePlain(Spaces(static_cast<int16_t>(width_)));
    console_.moveCursor(startColumn_, row_);
    console_.writePlain(display_);
    placeCursor();
  }

  void deleteLeft() {
    if (text_.empty() || position_ <= 1) return;
    // With "ABC" and the cursor on C, `position_` is 3: index 1, the B, goes and the cursor moves
    // to position 2, still on C.
    text_.erase(position_ - 2, 1);
    display_.erase(position_ - 2, 1);
    --position_;
    redraw();
  }

  void deleteUnder() {
    if (text_.empty() || position_ > length()) return;
    text_.erase(position_ - 1, 1);
    display_.erase(position_ - 1, 1);
    redraw();
  }

  void clear() {
    text_.clear();
    display_.clear();
    position_ = 1;
    console_.moveCursor(startColumn_, row_);
    console_.writePlain(Spaces(static_cast<int16_t>(width_)));
    console_.moveCursor(startColumn_, row_);
  }

  void type(char c) {
    if (position_ == length() + 1) {
      // A full field takes no more at its end; the key is ignored.
      if (length() >= width_) return;
      text_.push_back(c);
      display_.push_back(shown(c));
      console_.writePlain(std::string(1, shown(c)));
    } else if (insert_) {
      text_.insert(text_.begin() + (position_ - 1), c);
      // Inserting into a full field pushes the last character out: in a width of 3, X typed at
      // position 2 of "ABC" gives "AXB".
      if (length() > width_) text_.pop_back();
      if (masking()) {
        // All masked characters look alike, so lengthening the shown text at its end is as good as
        // inserting.
        display_.push_back(mask_);
        if (static_cast<int>(display_.size()) > width_) display_.resize(width_);
      } else {
        display_ = text_;
      }
      ++position_;
      redraw();
      return;
    } else {
      text_[position_ - 1] = c;
      display_[position_ - 1] = shown(c);
      console_.writePlain(std::string(1, shown(c)));
    }
    ++position_;
  }

  LocalConsole& console_;
  std::string& text_;
  std::string display_;
  char mask_;
  char mode_;
  int width_ = 0;
  int startColumn_ = 1;
  int row_ = 1;
  int position_ = 1;
  bool insert_ = true;
};

}  // namespace

char EditField(LocalConsole& console, std::string& text, uint8_t foreground, uint8_t background, int16_t width,
               char mask, char mode) {
  FieldEditor editor(console, text, width, mask, mode);
  editor.paint(foreground, background);
  const char finish = editor.edit();
  console.textColor(7);
  console.textBackground(0);
  console.writeLineEnd();
  // The field may have been left in overwrite mode, with the full block still showing.
  SetCursorShape(console, kUnderline);
  return finish;
}

void SetCursorShape(LocalConsole& console, int16_t index) {
  struct ScanLines {
    int start;
    int end;
  };
  static constexpr std::array<ScanLines, 3> kShapes{{{6, 7}, {4, 7}, {0, 7}}};
  // An index outside the table leaves the cursor as it is.
  if (index < 0 || index >= static_cast<int16_t>(kShapes.size())) return;
  console.setCursorShape(kShapes[index].start, kShapes[index].end);
}
