#include "data/door_log.h"

#include <cstdio>
#include <string>

#include "pc_screen/cp437.h"
#include "host/log_line_append.h"
#include "host/system_log.h"

namespace {

struct DoorLog {
  Clock* clock = nullptr;
  int node = 0;
  std::string mode;
  bool failed = false;
  bool systemLogOnly = false;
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
  gLog.systemLogOnly = false;
}

void KeepDoorLogInSystemLog() {
  gLog.systemLogOnly = true;
  gLog.failed = true;
}

void SetDoorLogNode(int node) { gLog.node = node; }

void SetDoorLogMode(std::string_view mode) { gLog.mode = std::string(mode); }

void StopDoorLog() { gLog.clock = nullptr; }

void LogEvent(std::string_view event) {
  if (gLog.clock == nullptr) return;
  const DateTime now = gLog.clock->now();
  const std::string stamp = std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day) + " " +
                            TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + " ";
  // Names and notes are code page 437; the sysop reads the log as UTF-8, and no byte of a
  // caller's name can break a line there.
  const std::string text = (gLog.node > 0 ? std::to_string(gLog.node) : std::string("-")) + " " + gLog.mode + " " +
                           Cp437ToUtf8(std::string(event));
  if (!gLog.systemLogOnly) {
    const std::string failure = AppendLogLine(kDoorLogFile, stamp + text + "\n");
    if (failure.empty()) return;
    // The sysop learns why a run ended even where the door directory is not his to write.
    if (!gLog.failed) WriteSystemLog(std::string("could not write ") + kDoorLogFile + ": " + failure);
    gLog.failed = true;
  }
  WriteSystemLog(text);
}

bool DoorLogFailed() { return gLog.failed; }
