// DORINFO1.DEF as any bytes (see drop_file_input.h).

#include <cstddef>
#include <cstdint>

#include "drop_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return ReadAnyDropFile(kDropFile, data, size); }
