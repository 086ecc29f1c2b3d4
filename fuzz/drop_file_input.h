#pragma once
// What the drop-file targets share: any bytes as the named drop file end in a drop file or
// in run-time error 106 (a number field that is no number), never in a crash, and the
// caller's name fits its field.

#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "machine/program_end.h"
#include "scratch_directory.h"
#include "bbs/drop_file.h"

inline int ReadAnyDropFile(const char* name, const uint8_t* data, size_t size) {
  WriteScratchFile(name, data, size);
  try {
    const DropFile drop = ReadDropFile(name);
    FUZZ_CHECK(drop.callerName.size() <= 35);
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.code == dos_error::kInvalidNumber);
  }
  return 0;
}
