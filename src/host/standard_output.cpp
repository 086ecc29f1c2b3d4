/*
 * Passes each text straight to WriteAll on the process's own descriptor, keeping no state between
 * calls.
 */
#include "host/standard_output.h"

#include <unistd.h>

#include "host/descriptor_output.h"

void WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }
