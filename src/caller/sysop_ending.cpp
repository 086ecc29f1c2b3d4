#include "caller/sysop_ending.h"

#include "machine/program_end.h"

void EndRunForSysop(LocalConsole& console, std::string_view line, int exitCode, const char* reason) {
  console.writePlain(line);
  console.writeLineEnd();
  console.noteForSysop(line);
  throw ProgramEnd{exitCode, reason};
}
