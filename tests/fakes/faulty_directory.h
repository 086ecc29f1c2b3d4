#pragma once
// A door directory whose file operations fail on cue, as a crash, a full disk or a file
// server would make them fail. It wraps the directory in use and stands in its place while
// it lives; a fault once armed fires once, and 0 operations disarms it.

#include <memory>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "machine/door_directory.h"

enum class FileFault {
  // The nth file operation from now (1 = the next) fails with a write error before it
  // starts, as a crash would stop the run there; each open, size, readAt, writeAt, append,
  // sync, truncate, owner change, close, erase and rename counts as one.
  kError,
  // The nth write from now that grows the file stops halfway through its new bytes and
  // fails with "No space left on device", as on a full disk; only such writes count. An
  // append then takes its half back, as the door's appends do on a full disk.
  kShortWrite,
  // Counted as kError, but the run stops there as under kill -9: ProcessKilled is thrown,
  // which no error handler of the program catches.
  kKill,
  // The nth size, read, write or identity from now finds its descriptor stale (ESTALE), as
  // on a network file system after another host renamed a new file over the name. An append
  // is a size and a write; a read that ends inside its buffer reads twice.
  kStale,
};
struct ProcessKilled {};

class FaultyDirectory : public DoorDirectory {
 public:
  FaultyDirectory();  // over the directory in use
  FaultyDirectory(const FaultyDirectory&) = delete;
  FaultyDirectory& operator=(const FaultyDirectory&) = delete;

  // With `onlyOn`, only the operations and writes on the file of that DOS name count.
  void failAfter(int operations, FileFault fault = FileFault::kError, std::string_view onlyOn = {});
  // True while the armed fault has not fired yet: the run did fewer operations than the count.
  bool pending() const;

  std::unique_ptr<OpenFile> open(std::string_view dosName, OpenMode mode) override;
  std::string resolve(std::string_view dosName) override { return inner_.resolve(dosName); }
  bool isRegularFile(std::string_view dosName) override { return inner_.isRegularFile(dosName); }
  void erase(std::string_view dosName) override;
  void rename(std::string_view from, std::string_view to) override;
  uint64_t fileIdentity(std::string_view dosName) override { return inner_.fileIdentity(dosName); }
  uint64_t pathIdentity(const std::string& path, int64_t* size = nullptr) override {
    return inner_.pathIdentity(path, size);
  }
  void removeScratchFile(std::string_view dosName) override { inner_.removeScratchFile(dosName); }

  struct Countdown;

 private:
  DoorDirectory& inner_;
  // Shared with the files opened here: a file the program keeps open past this directory's
  // end (RecordFile::Kept) counts against nothing then.
  std::shared_ptr<Countdown> countdown_;
  ScopedDoorDirectory inUse_;
};
