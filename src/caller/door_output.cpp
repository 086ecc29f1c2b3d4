#include "caller/door_output.h"

#include "caller/fossil.h"
#include "caller/caller.h"
#include "util/text.h"

namespace {

constexpr char kEscape = 27;

// Not the ANSI grammar of pc_screen/ansi_interpreter.cpp, on purpose. That one is ANSI.SYS
// drawing whatever reaches the sysop's screen, so any final byte ends a sequence. This one
// only takes the door's own small vocabulary out of its texts for a caller without ANSI,
// and has always ended a sequence at these ten letters alone; the bytes such a caller gets
// depend on it (a sequence ending in 'f' runs on to the next of them).
bool IsTerminator(char ch) {
  switch (ch) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'J': case 'K':
    case 'm': case 's': case 'u':
      return true;
    default:
      return false;
  }
}

}  // namespace

void SendText(Platform& platform, uint8_t port, bool ansi, std::string_view text) {
  std::string copy = Clip(text);
  if (!ansi) StripAnsi(copy);
  if (port != 0) SendRemoteText(platform, port, copy);
  WriteLocalAnsi(platform, copy);
}

void SendLine(Platform& platform, uint8_t port, bool ansi, std::string_view text) {
  std::string copy = Clip(text);
  if (!ansi) StripAnsi(copy);
  if (port != 0) SendRemoteLine(platform, port, copy);
  WriteLocalAnsiLine(platform, copy);
}

// The reset and erase reach every caller, with or without ANSI. ANSI.SYS homes the cursor
// on an erase but xterm-type terminals do not, so the home is sent as well.
void ClearScreen(Platform& platform, uint8_t port) {
  SendLine(platform, port, true, "\x1b[0m\x1b[2J\x1b[H");
  platform.console.clearScreen();
}

void SendText(Caller& caller, std::string_view text) {
  SendText(caller.platform, caller.session.commPort, caller.session.ansi, text);
}

void SendLine(Caller& caller, std::string_view text) {
  SendLine(caller.platform, caller.session.commPort, caller.session.ansi, text);
}

void ClearScreen(Caller& caller) { ClearScreen(caller.platform, caller.session.commPort); }

// A sequence runs from the escape character to the first terminator letter; without one
// it runs to the end of the text.
void StripAnsi(std::string& text) {
  size_t p = text.find(kEscape);
  while (p < text.size()) {
    if (text[p] != kEscape) {
      ++p;
      continue;
    }
    size_t end = p + 1;
    while (end < text.size() && !IsTerminator(text[end])) ++end;
    text.erase(p, end < text.size() ? end + 1 - p : std::string::npos);
  }
}

std::string StripAnsiCopy(std::string_view text) {
  std::string copy(text);
  StripAnsi(copy);
  return copy;
}

void WriteLocalAnsi(Platform& platform, std::string_view text) {
  if (!text.empty()) platform.console.writeAnsi(Clip(text));
}

void WriteLocalAnsiLine(Platform& platform, std::string_view text) {
  WriteLocalAnsi(platform, Clip(std::string(text) + "\r\n"));
}

void WriteLocalPlainLine(LocalConsole& console, std::string_view text) { console.writePlainLine(text); }

void WriteLocalAnsiChar(Platform& platform, uint8_t ch) {
  const char byte = static_cast<char>(ch);
  platform.console.writeAnsi(std::string_view(&byte, 1));
}
