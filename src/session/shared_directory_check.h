#pragma once
// `zgame --dir DIR --check-shared`: tells the sysop whether the door directory's file
// system gives the door's nodes what they rely on when they run on several hosts.

#include <string>

#include "host/shared_file_probe.h"

// Exit codes of the check.
inline constexpr int kSharedCheckPassed = 0;
inline constexpr int kSharedCheckFailed = 1;

struct SharedCheckReport {
  std::string text;  // lines for the sysop
  int exitCode = kSharedCheckPassed;
};

// What the probe of the directory `shown` found, as the sysop reads it.
SharedCheckReport ReportSharedDirectory(const SharedFileProbe& probe, const std::string& shown);

// Probes the current directory (`shown` names it in the report), writes the report on
// standard output, and returns its exit code.
int CheckSharedDirectory(const std::string& shown);
