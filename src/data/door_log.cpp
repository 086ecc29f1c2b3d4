#include "data/door_log.h"

#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/file_system.h"

namespace {

struct DoorLog {
  Clock* clock = nullptr;
  int node = 0;
  std::string mode;
  bool failed = false;
};

DoorLog gLog;

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

void StartDoorLog(Clock& clock, int node, std::string_view mode) {
  gLog.clock = &clock;
  gLog.node = node;
  gLog.mode = std::string(mode);
  gLog.failed = false;
}

void SetDoorLogNode(int node) { gLog.node = node; }

void SetDoorLogMode(std::string_view mode) { gLog.mode = std::string(mode); }

void StopDoorLog() { gLog.clock = nullptr; }

void LogEvent(std::string_view event) {
  if (gLog.clock == nullptr) return;
  const DateTime now = gLog.clock->now();
  std::string line = std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day) + " " +
                     TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + " " +
                     (gLog.node > 0 ? std::to_string(gLog.node) : std::string("-")) + " " + gLog.mode + " ";
  // Names and notes are code page 437; the sysop reads the log as UTF-8, and no byte of a
  // caller's name can break a line there.
  line += Cp437ToUtf8(std::string(event));
  line += "\n";
  if (!AppendWholeLine(kDoorLogFile, line)) gLog.failed = true;
}

bool DoorLogFailed() { return gLog.failed; }
