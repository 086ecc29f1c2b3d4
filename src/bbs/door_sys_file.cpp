#include "bbs/drop_file.h"
#include "bbs/drop_file_text.h"
#include "util/text.h"

// DOOR.SYS (the 52-line form): lines 1, 10, 15, 19 and 20 are read, each field on its own
// line. The port takes the DORINFO rule: "COM1:" is 1, "COM0:" a local session.
namespace {

constexpr NeededLine kNeeded[] = {{1, "comm port"}, {10, "caller's name"}, {15, "security level"},
                                  {19, "minutes left"}, {20, "graphics mode"}};

}  // namespace

DropFile ReadDoorSys(std::string_view path) {
  DropFileText text(path);
  DropFile drop;
  drop.commPort = CommPortOf(text.readLine());
  text.skipLines(8);  // speed, data bits, node, locked speed, screen, printer, page bell, alarm
  drop.callerName = Clip(CallerNamePart(text.readLine()), kCallerNameCapacity);
  text.skipLines(4);  // city, two phone numbers, password
  drop.securityLevel = text.readNumberLine();
  text.skipLines(3);  // times on, last call, seconds left
  drop.minutesLeft = MinutesLeftOf(text.readNumberLine());
  drop.ansi = UpperText(Trim(text.readLine())) == "GR";
  NoteLackedLine(text, kNeeded, drop.lackedLine, drop.lackedField);
  text.close();
  return drop;
}
