#pragma once
// The command line: the mode as the first plain argument ("/P", "/C", anything else the
// door) and the long options a multi-node BBS needs. Only arguments beginning with "--" are
// options, so "-P" or "/P2" keep their old meaning of no mode at all.

#include <string>
#include <vector>

inline constexpr int kUsageErrorExitCode = 64;

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kCheckShared, kUsageError };

  Action action = Action::kRun;
  std::string mode;       // the first plain argument as given; empty when there is none
  std::string dropFile;   // --dropfile; empty: DORINFO<node>.DEF in the door directory
  int node = 0;           // --node, 1..65535; 0: not given
  std::string directory;  // --dir; empty: the current directory
  bool remote = false;    // --remote: the standard streams are the caller's, whatever the drop file says
  std::string error;      // kUsageError: one line naming what is wrong
};

// `arguments` without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

// The drop file door mode reads: --dropfile, else DORINFO<N>.DEF for --node N, else
// DORINFO1.DEF.
std::string DropFileOf(const CommandLine& line);

// A BBS names its caller with --dropfile, --node or --remote: such a run never opens the
// configuration dialog, which is for the sysop at his own console.
bool HandsOverCaller(const CommandLine& line);
