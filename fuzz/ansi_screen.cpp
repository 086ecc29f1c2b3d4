// Any bytes through the ANSI interpreter onto the 80 x 25 screen model: the cursor never
// leaves the screen, and the build's bounds-checked containers stop any cell written
// outside it.

#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "pc_screen/ansi_interpreter.h"
#include "pc_screen/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  for (size_t i = 0; i < size; ++i) {
    ansi.feed(data[i]);
    FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kColumns);
    FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows);
  }
  return 0;
}
