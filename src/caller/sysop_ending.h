#pragma once
// The ending of a run that only the sysop may hear of: a set-up fault the caller can do
// nothing about (drop file, FOSSIL driver or bank file missing).

#include <string_view>

#include "machine/platform.h"

// Writes `line` on the local console, notes it for the sysop (and so for the door log)
// and ends the run with `exitCode`; the caller's line hears nothing.
[[noreturn]] void EndRunForSysop(Platform& platform, std::string_view line, int exitCode,
                                 const char* reason = nullptr);
