// DORINFO1.DEF and its node-numbered kin: lines 4, 7, 8, 10, 11 and 12 are read.

#include <string>

#include "bbs/drop_file.h"
#include "bbs/drop_file_text.h"
#include "util/text.h"

DropFile ReadDorinfo(std::string_view path) {
  DropFileText text(path);
  DropFile drop;
  text.skipLines(3);  // BBS name, sysop's first and last name
  drop.commPort = CommPortOf(text.readLine());
  text.skipLines(2);  // line speed, network type
  drop.callerName = Clip(CallerNamePart(text.readLine()), kCallerNameCapacity);
  drop.callerName = Clip(drop.callerName + " " + CallerNamePart(text.readLine()), kCallerNameCapacity);
  text.skipLine();  // city
  drop.ansi = text.readNumber() != 0;
  drop.securityLevel = text.readNumber();
  drop.minutesLeft = MinutesLeftOf(text.readNumber());
  text.close();
  return drop;
}
