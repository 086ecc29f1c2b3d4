#pragma once
// ZGAME.LOG in the door directory: one plain line per event of a run, for the sysop
// ("2026-12-23 20:31:05 3 door session start: ..."). Each line is one append of its own, whole
// or not at all, so the lines of nodes running at once never mix. The log never decides a
// run's outcome: a line that cannot be written goes to the system log instead (the first
// one saying why), and DoorLogFailed() says so.

#include <string_view>

#include "data/door_files.h"
#include "machine/platform.h"

// From this call on, LogEvent writes lines stamped by `clock`, naming the node (0: none,
// shown as "-") and the mode ("door", "draw", "config"). Until then it writes nothing, so
// tests of single screens leave no log behind.
void StartDoorLog(Clock& clock, int node, std::string_view mode);
void SetDoorLogNode(int node);
void SetDoorLogMode(std::string_view mode);
void StopDoorLog();
// Where there is no door directory to write in: every line to the system log.
void KeepDoorLogInSystemLog();

// Appends "<date> <time> <node> <mode> <event>" and a line end.
void LogEvent(std::string_view event);
// True once a line could not be written.
bool DoorLogFailed();
