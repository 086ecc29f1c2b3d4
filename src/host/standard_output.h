#pragma once
// The process's own answers on its standard streams (usage, version), written before any
// platform is built.

#include <string_view>

void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);
