// DOOR32.SYS: eleven lines, each field on its own line.

#include "bbs/drop_file.h"
#include "bbs/drop_file_text.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

// The node line may be missing: the command line names the node as well.
constexpr NeededLine kNeeded[] = {{1, "comm type"},      {2, "comm handle"}, {3, "baud rate"},
                                  {4, "BBS name"},       {5, "user record"}, {6, "real name"},
                                  {7, "handle"},         {8, "security level"}, {9, "minutes left"},
                                  {10, "emulation"}};

}  // namespace

DropFile ReadDoor32(std::string_view path) {
  DropFileText text(path);
  DropFile drop;
  // 0 local, 1 serial, 2 telnet: the line is the standard streams, or for telnet perhaps
  // the socket the handle names.
  drop.commType = text.readNumberLine();
  drop.commPort = drop.commType == 0 ? 0 : 1;
  // Not every BBS writes a number here for a line it does not hand over: anything else is none.
  const std::string handle = Trim(text.readLine());
  if (drop.commType == 2 && !handle.empty() && (ParseNumber(handle) != 0 || handle == "0")) {
    drop.handle = ParseNumber(handle);
  }
  text.skipLines(3);  // speed, BBS name, user record number
  drop.callerName = Clip(CallerNamePart(text.readLine()), kCallerNameCapacity);
  text.skipLine();  // alias
  drop.securityLevel = text.readNumberLine();
  drop.minutesLeft = MinutesLeftOf(text.readNumberLine());
  drop.ansi = text.readNumberLine() != 0;  // 0 ASCII; ANSI, Avatar, RIP and the rest colour
  NoteLackedLine(text, kNeeded, drop.lackedLine, drop.lackedField);
  drop.node = text.readNumberLine();
  text.close();
  return drop;
}
