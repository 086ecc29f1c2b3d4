#pragma once
// Files of the door's directory under their DOS names (machine/door_directory.h), as the
// program uses them. Every failure throws RunTimeError with the DOS error number that fits
// the system error. A descriptor that a network file system calls stale (another host
// renamed a new file over the name) is opened again by its name, and the operation done on
// the file as it is now.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "machine/door_directory.h"

// The directory every DOS name below resolves in: the current directory (the door's once
// start-up has changed into it), unless a ScopedDoorDirectory names another.
DoorDirectory& DoorDirectoryInUse();

// While it lives, `directory` is the one in use (a test's door directory, or one that makes
// operations fail); then the one before it again.
class ScopedDoorDirectory {
 public:
  explicit ScopedDoorDirectory(DoorDirectory& directory);
  ~ScopedDoorDirectory();
  ScopedDoorDirectory(const ScopedDoorDirectory&) = delete;
  ScopedDoorDirectory& operator=(const ScopedDoorDirectory&) = delete;

 private:
  DoorDirectory* previous_;
};

// The path that the DOS name stands for.
std::string ResolveDosName(std::string_view dosName);

// True when the name resolves to a regular file (not a directory).
bool IsRegularFile(std::string_view dosName);

void EraseFile(std::string_view dosName);
// Replaces `to` in one step (rename over it).
void RenameFile(std::string_view from, std::string_view to);

class DosFile {
 public:
  using Mode = OpenMode;  // see machine/door_directory.h

  DosFile();
  DosFile(std::string_view dosName, Mode mode);
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();  // closes silently if still open

  bool isOpen() const { return file_ && file_->isOpen(); }
  const std::string& name() const { return name_; }

  int64_t size();
  // Reads at most buffer.size() bytes at the byte offset; returns how many were read.
  size_t readAt(int64_t offset, std::span<uint8_t> buffer);
  // Writes all bytes at the byte offset (ignored in append mode).
  void writeAt(int64_t offset, std::span<const uint8_t> bytes);
  // Writes all bytes at the byte offset (in append mode at the end) as one whole: when the
  // write fails or stops short (a full disk), the file is cut back to the length it had
  // before and the error is thrown, so no fragment stays behind for the next run to trip on.
  // `lengthBefore`: the file's length as the caller knows it now, which spares a look.
  void append(int64_t offset, std::span<const uint8_t> bytes, int64_t lengthBefore = -1);
  void sync() { file_->sync(); }  // data on the disk before the call returns
  void truncate(int64_t length) { file_->truncate(length); }
  // Gives this file the owner, group and mode of the file named `dosName`, which it is about
  // to replace (nothing when there is none). Returns false when the owner could not be
  // given (not permitted); the mode is given all the same.
  bool takeOwnerAndModeOf(std::string_view dosName) { return file_->takeOwnerAndModeOf(dosName); }
  // For a long file written once, start to end, before it is synced and renamed into
  // place: what is written goes to disk as the writing goes on, so sync() waits for the
  // last few megabytes only.
  void syncWhileWriting() { file_->syncWhileWriting(); }
  void dropCached(int64_t offset, int64_t length) { file_->dropCached(offset, length); }  // a hint
  void close() { file_->close(); }  // verified

  // Write locks on a byte range of the file (fcntl open-file-description locks: held by
  // this open file, whichever process or thread holds it, until it is closed). The range
  // may lie past the end of the file. tryLockRange does not wait (FileLocks waits, by
  // retrying it); it returns whether the lock is held.
  bool tryLockRange(int64_t start, int64_t length) { return file_->tryLockRange(start, length); }
  void unlockRange(int64_t start, int64_t length) { file_->unlockRange(start, length); }  // a range this file holds
  // Which file this is: a rename over its name gives the name another identity.
  uint64_t identity();

 private:
  // Runs the operation, and again on the name's file as it is now while its descriptor
  // turns out stale and the name can be opened again.
  template <typename Operation>
  auto reopeningStale(Operation operation);
  bool reopenStale();

  std::string name_;
  std::unique_ptr<OpenFile> file_;
  int staleReopens_ = 0;
};

// The identity (as DosFile::identity gives it) of the file at `path`, a name already
// resolved; 0 when none is there or the answer is stale (ESTALE: replaced on a file server).
// `size`, when given, gets the file's length from the same look.
uint64_t PathIdentity(const std::string& path, int64_t* size = nullptr);
// The identity DosFile::identity() gives for the file of that name; 0 when there is none.
uint64_t FileIdentity(std::string_view dosName);

// Removes a scratch file a failed write left behind; a missing one or a directory is left
// alone. Never throws: it runs while an error is on its way.
void RemoveScratchFile(std::string_view dosName);

// Creates the file (truncating one of that name) holding exactly `bytes`; when that fails,
// no file is left under the name, as before the call.
void CreateFileHolding(std::string_view dosName, std::span<const uint8_t> bytes);

// The current directory as an absolute path; empty when it cannot be named.
std::string CurrentDirectory();
// Makes `path` the current directory, where the DOS names resolve from now on (unless a
// ScopedDoorDirectory names another). A missing directory is DOS error 3 (path not found).
void ChangeDirectory(const std::string& path);
