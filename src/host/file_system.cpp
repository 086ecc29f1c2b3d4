#include "host/file_system.h"

#include <utility>

#include "host/host_directory.h"

namespace {

DoorDirectory* directoryInUse = nullptr;  // null: the current directory

}  // namespace

DoorDirectory& DoorDirectoryInUse() {
  static HostDirectory currentDirectory;
  return directoryInUse != nullptr ? *directoryInUse : currentDirectory;
}

ScopedDoorDirectory::ScopedDoorDirectory(DoorDirectory& directory)
    : previous_(std::exchange(directoryInUse, &directory)) {}

ScopedDoorDirectory::~ScopedDoorDirectory() { directoryInUse = previous_; }

std::string ResolveDosName(std::string_view dosName) { return DoorDirectoryInUse().resolve(dosName); }

bool IsRegularFile(std::string_view dosName) { return DoorDirectoryInUse().isRegularFile(dosName); }

void EraseFile(std::string_view dosName) { DoorDirectoryInUse().erase(dosName); }

void RenameFile(std::string_view from, std::string_view to) { DoorDirectoryInUse().rename(from, to); }

DosFile::DosFile() = default;

DosFile::DosFile(std::string_view dosName, Mode mode)
    : name_(dosName), file_(DoorDirectoryInUse().open(dosName, mode)) {}

DosFile::DosFile(DosFile&& other) noexcept = default;
DosFile& DosFile::operator=(DosFile&& other) noexcept = default;
DosFile::~DosFile() = default;

template <typename Operation>
auto DosFile::reopeningStale(Operation operation) {
  while (true) {
    try {
      return operation(*file_);
    } catch (const StaleFile& stale) {
      if (!reopenStale()) throw stale.error;
    }
  }
}

// False where opening the name again would lose something (a lock held, a write-behind
// under way) or after too many tries.
bool DosFile::reopenStale() {
  constexpr int kMostReopens = 3;
  if (++staleReopens_ > kMostReopens) return false;
  std::unique_ptr<OpenFile> fresh = file_->reopen();
  if (!fresh) return false;
  file_ = std::move(fresh);  // closes the stale descriptor
  return true;
}

int64_t DosFile::size() {
  return reopeningStale([](OpenFile& file) { return file.size(); });
}

size_t DosFile::readAt(int64_t offset, std::span<uint8_t> buffer) {
  // All of it from the file as it is now, after a stale descriptor.
  return reopeningStale([&](OpenFile& file) { return file.readAt(offset, buffer); });
}

void DosFile::writeAt(int64_t offset, std::span<const uint8_t> bytes) {
  // A stale descriptor wrote nothing to the file the name holds now.
  reopeningStale([&](OpenFile& file) { file.writeAt(offset, bytes); });
}

void DosFile::append(int64_t offset, std::span<const uint8_t> bytes, int64_t lengthBefore) {
  // The length known is the stale descriptor's: a file opened again is looked at.
  bool first = true;
  reopeningStale([&](OpenFile& file) {
    file.append(offset, bytes, first ? lengthBefore : -1);
    first = false;
  });
}

uint64_t DosFile::identity() {
  return reopeningStale([](OpenFile& file) { return file.identity(); });
}

uint64_t PathIdentity(const std::string& path, int64_t* size) { return DoorDirectoryInUse().pathIdentity(path, size); }

uint64_t FileIdentity(std::string_view dosName) { return DoorDirectoryInUse().fileIdentity(dosName); }

void RemoveScratchFile(std::string_view dosName) { DoorDirectoryInUse().removeScratchFile(dosName); }

void CreateFileHolding(std::string_view dosName, std::span<const uint8_t> bytes) {
  DosFile file(dosName, DosFile::Mode::kCreate);
  try {
    file.append(0, bytes);
  } catch (const RunTimeError&) {
    // An empty file would pass for one already made; the write's error ends the run.
    RemoveScratchFile(dosName);
    throw;
  }
  file.close();
}
