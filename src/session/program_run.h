#pragma once
// One run of the program on a given machine, from the first argument to the exit code.

#include <string_view>

#include "platform/platform.h"
#include "platform/real_platform.h"

// The console must know before start-up whether stdout belongs to the sysop (draw run,
// dialog) or may be the caller's line (door); this mirrors start-up's own mode choice.
RunMode RunModeFor(std::string_view firstArgument);

// Runs start-up and returns the exit code its end calls for; a run-time error also leaves
// its one-line report with the sysop.
int RunToExitCode(Platform& platform, std::string_view firstArgument);
