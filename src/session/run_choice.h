#pragma once
// Which mode a run is in, decided here alone: the first argument asks for one, and without
// ZGAME.CFG a door run that no BBS handed a caller becomes the sysop's configuration dialog.

#include <string_view>

#include "bbs/command_line.h"
#include "machine/run_mode.h"

// The mode the first argument asks for: "/P" the draw run, "/C" the dialog (either case),
// anything else the door.
RunMode AskedRunMode(std::string_view firstArgument);

// The mode's word in the door log: "door", "draw", "config".
const char* RunModeName(RunMode mode);

// The mode the run will be in, for the machine to choose the sysop's console before start-up
// runs: the asked one, except a door run without ZGAME.CFG whose caller is neither handed
// over on the command line nor on a remote line by the drop file (one that cannot be read
// counts as remote), which start-up takes to the dialog.
RunMode RunModeFor(const CommandLine& line);
