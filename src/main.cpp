// Process entry: the command line goes to the program run, which builds the real platform,
// runs start-up and turns its end into the exit code.

#include <string>
#include <vector>

#include "session/program_run.h"

int main(int argc, char** argv) { return RunProgram(std::vector<std::string>(argv + 1, argv + argc)); }
