/*
 * Passes a note to the wrapped console first, then logs it.
 */
#include "session/logged_console.h"

#include <string>

#include "data/door_log.h"

void LoggedConsole::noteForSysop(std::string_view line) {
  console_.noteForSysop(line);
  LogEvent("note: " + std::string(line));
}
