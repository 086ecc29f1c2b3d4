#pragma once
// The directory the door keeps its files in, as the door's code reaches it: files opened,
// renamed and erased by their DOS names. The host resolves the names on a real directory
// (host/host_directory.h); a test wraps that to make an operation fail as a crash, a full
// disk or a file server would. Each call is one file operation: the door's handle over a
// file (host/file_system.h: DosFile) adds the DOS rules above it, nothing below it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "machine/program_end.h"

// kOpenExisting: read and write, the file must exist. kReadOnly: reading only, for files
// other programs own (a drop file may be readable and not writable). kCreate: create or
// truncate. kAppendText: create if missing, every write goes to the end. kOpenOrCreate:
// read and write, created empty when missing, never truncated. kCreateNew: a scratch file,
// read and write: an entry of that name left by an earlier run (a link included) is removed
// first, and the file is made anew, never through a link.
enum class OpenMode { kOpenExisting, kReadOnly, kCreate, kAppendText, kOpenOrCreate, kCreateNew };

// What size, readAt, writeAt, append and identity throw when the file's descriptor went
// stale (ESTALE: another host renamed a new file over the name on a file server): nothing
// reached the file the name holds now. `error` ends the run when the name cannot be opened
// again.
struct StaleFile {
  RunTimeError error;
};

// One open file. Every failure throws RunTimeError, with the DOS error number that fits.
class OpenFile {
 public:
  virtual ~OpenFile() = default;  // closes silently if still open

  virtual bool isOpen() const = 0;
  virtual int64_t size() = 0;
  virtual size_t readAt(int64_t offset, std::span<uint8_t> buffer) = 0;
  virtual void writeAt(int64_t offset, std::span<const uint8_t> bytes) = 0;
  // All of the bytes or, the write failing part-way, none: the file cut back to its length,
  // `lengthBefore` where the caller knows it (-1: looked up first).
  virtual void append(int64_t offset, std::span<const uint8_t> bytes, int64_t lengthBefore) = 0;
  virtual void sync() = 0;
  virtual void truncate(int64_t length) = 0;
  virtual bool takeOwnerAndModeOf(std::string_view dosName) = 0;
  virtual void syncWhileWriting() = 0;
  // A hint: the bytes in that range will not be read again soon, so the host may let its
  // cached copy of them go. Nothing in the file changes.
  virtual void dropCached(int64_t offset, int64_t length) = 0;
  virtual void close() = 0;
  virtual bool tryLockRange(int64_t start, int64_t length) = 0;
  virtual void unlockRange(int64_t start, int64_t length) = 0;
  virtual uint64_t identity() = 0;
  // The same name opened again as this file was, creating nothing, for after StaleFile.
  // Null where that would lose something (a lock held, a write-behind under way) or the name
  // cannot be opened.
  virtual std::unique_ptr<OpenFile> reopen() = 0;
};

class DoorDirectory {
 public:
  virtual ~DoorDirectory() = default;

  virtual std::unique_ptr<OpenFile> open(std::string_view dosName, OpenMode mode) = 0;
  // Where the DOS name leads on the host: the path of the file it stands for.
  virtual std::string resolve(std::string_view dosName) = 0;
  virtual bool isRegularFile(std::string_view dosName) = 0;
  virtual void erase(std::string_view dosName) = 0;
  virtual void rename(std::string_view from, std::string_view to) = 0;
  // The identity of the file the name or the resolved path leads to; 0 when there is none.
  virtual uint64_t fileIdentity(std::string_view dosName) = 0;
  // `size`, when given, gets the file's length from the same look.
  virtual uint64_t pathIdentity(const std::string& path, int64_t* size = nullptr) = 0;
  // Never throws: it runs while an error is on its way.
  virtual void removeScratchFile(std::string_view dosName) = 0;
};
