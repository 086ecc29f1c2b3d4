#pragma once
// The program's entry: makes sure the lottery's files exist, loads the configuration and
// runs the mode the first argument asks for ("/P" draw run, "/C" configuration, anything
// else the door). Never returns: every mode ends the run.

#include <string_view>

struct Door;

[[noreturn]] void StartUp(Door& door, std::string_view firstArgument);
