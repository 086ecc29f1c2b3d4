/*
 * Shows and notes the line before throwing ProgramEnd, so both happen before the stack unwinds.
 */
#include "caller/sysop_ending.h"

#include "machine/program_end.h"

void EndRunForSysop(Platform& platform, std::string_view line, int exitCode, const char* reason) {
  platform.console.writePlain(line);
  platform.console.writeLineEnd();
  platform.noteForSysop(line);
  throw ProgramEnd{exitCode, reason};
}
