#include "e2e/faketime_leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The process number a libfaketime object is named after, or -1 for another object.
long OwnerOf(const std::string& name) {
  for (const std::string prefix : {"faketime_shm_", "sem.faketime_sem_"}) {
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
    const std::string digits = name.substr(prefix.size());
    for (const char ch : digits)
      if (!std::isdigit(static_cast<unsigned char>(ch))) return -1;
    return std::stol(digits);
  }
  return -1;
}

}  // namespace

void RemoveFaketimeLeftovers() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const long owner = OwnerOf(entry.path().filename().string());
    if (owner <= 0) continue;
    struct stat status;
    if (lstat(entry.path().c_str(), &status) != 0 || status.st_uid != geteuid()) continue;
    // A process that still runs, or a number taken again since, keeps the object.
    if (std::filesystem::exists("/proc/" + std::to_string(owner), error)) continue;
    std::filesystem::remove(entry.path(), error);
  }
}
