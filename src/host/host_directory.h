#pragma once
// The door's directory on the host's file system. DOS names know no letter case: a name
// resolves to the file whose name matches exactly, else to one matching ignoring case, else
// (for a file about to be created) to the upper-case name. A failure is the DOS error number
// that fits the system error; a descriptor a network file system calls stale is StaleFile.

#include <memory>
#include <string>
#include <string_view>

#include "machine/door_directory.h"

class HostDirectory : public DoorDirectory {
 public:
  // `root` empty: the current directory, where the door runs. Otherwise relative names
  // resolve under `root` (a test's door directory, opened without changing into it).
  explicit HostDirectory(std::string root = {}) : root_(std::move(root)) {}

  std::unique_ptr<OpenFile> open(std::string_view dosName, OpenMode mode) override;
  std::string resolve(std::string_view dosName) override;
  bool isRegularFile(std::string_view dosName) override;
  void erase(std::string_view dosName) override;
  void rename(std::string_view from, std::string_view to) override;
  uint64_t fileIdentity(std::string_view dosName) override;
  uint64_t pathIdentity(const std::string& path, int64_t* size = nullptr) override;  // 0 as well for a stale answer
  void removeScratchFile(std::string_view dosName) override;  // a directory is left alone

  // The host path of a name spelt exactly so, DOS rules aside.
  std::string pathOf(std::string_view name) const;

 private:
  std::string root_;
};

// open(2) with the flags given, O_CLOEXEC added, a file to create made in two steps: its
// entry first (mknod), then an open of what is there. GlusterFS's FUSE client gives a file
// opened while the open that created it is still open the page cache in place of the
// mount's direct I/O, and every later open on that mount while one such is open the same,
// so that host goes on reading the file as it was when made, not as other hosts wrote it.
// Where no regular file can be made that way, the open creates it. -1 with errno on failure.
int OpenMakingEntryFirst(const std::string& path, int flags);
