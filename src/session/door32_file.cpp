// DOOR32.SYS: eleven lines, each field on its own line.

#include "session/drop_file.h"
#include "session/drop_file_text.h"
#include "util/text.h"

DropFile ReadDoor32(std::string_view path) {
  DropFileText text(path);
  DropFile drop;
  // 0 local, 1 serial, 2 telnet: the line itself is always the standard streams.
  drop.commPort = text.readNumberLine() == 0 ? 0 : 1;
  text.skipLines(4);  // handle, speed, BBS name, user record number
  drop.callerName = Clip(CallerNamePart(text.readLine()), kCallerNameCapacity);
  text.skipLine();  // alias
  drop.securityLevel = text.readNumberLine();
  drop.minutesLeft = static_cast<int16_t>(text.readNumberLine());
  drop.ansi = text.readNumberLine() != 0;  // 0 ASCII; ANSI, Avatar, RIP and the rest colour
  drop.node = text.readNumberLine();
  text.close();
  return drop;
}
