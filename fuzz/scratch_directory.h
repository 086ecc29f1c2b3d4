#pragma once
// The door reads its files from the current directory: a target that feeds one makes a
// fresh directory its current one, once per process (removed at exit), and writes the
// input there.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline void WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  static const bool entered = [] {
    static char path[] = "/tmp/zgame-fuzz-XXXXXX";
    if (mkdtemp(path) == nullptr || chdir(path) != 0) return false;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    });
    return true;
  }();
  if (!entered) std::abort();
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
}
