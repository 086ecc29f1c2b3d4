#pragma once
// Files in the current directory under their DOS names. DOS names know no letter case: a
// name resolves to the file whose name matches exactly, else to one matching ignoring case,
// else (for a file about to be created) to the upper-case name. Every failure throws
// RunTimeError with the DOS error number that fits the system error. A descriptor that a
// network file system calls stale (another host renamed a new file over the name) is
// opened again by its name, and the operation done on the file as it is now.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The path in the current directory that the DOS name stands for.
std::string ResolveDosName(std::string_view dosName);

// True when the name resolves to a regular file (not a directory).
bool IsRegularFile(std::string_view dosName);

void EraseFile(std::string_view dosName);
// Replaces `to` in one step (rename over it).
void RenameFile(std::string_view from, std::string_view to);

// open(2) with the flags given, O_CLOEXEC added, a file to create made in two steps: its
// entry first (mknod), then an open of what is there. GlusterFS's FUSE client gives a file
// opened while the open that created it is still open the page cache in place of the
// mount's direct I/O, and every later open on that mount while one such is open the same,
// so that host goes on reading the file as it was when made, not as other hosts wrote it.
// Where no regular file can be made that way, the open creates it. -1 with errno on failure.
int OpenMakingEntryFirst(const std::string& path, int flags);

class WriteBehind;

class DosFile {
 public:
  enum class Mode { kOpenExisting, kReadOnly, kCreate, kAppendText, kOpenOrCreate, kCreateNew };

  DosFile();
  // kOpenExisting: read and write, the file must exist. kReadOnly: reading only, for
  // files other programs own (a drop file may be readable and not writable). kCreate: create or truncate.
  // kAppendText: create if missing, every write goes to the end. kOpenOrCreate: read and
  // write, created empty when missing, never truncated. kCreateNew: a scratch file, read and
  // write: an entry of that name left by an earlier run (a link included) is removed first,
  // and the file is made anew, never through a link.
  DosFile(std::string_view dosName, Mode mode);
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();  // closes silently if still open

  bool isOpen() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  int64_t size();
  // Reads at most buffer.size() bytes at the byte offset; returns how many were read.
  size_t readAt(int64_t offset, std::span<uint8_t> buffer);
  // Writes all bytes at the byte offset (ignored in append mode).
  void writeAt(int64_t offset, std::span<const uint8_t> bytes);
  // Writes all bytes at the byte offset (in append mode at the end) as one whole: when the
  // write fails or stops short (a full disk), the file is cut back to the length it had
  // before and the error is thrown, so no fragment stays behind for the next run to trip on.
  void append(int64_t offset, std::span<const uint8_t> bytes);
  void sync();   // data on the disk before the call returns
  void truncate(int64_t length);
  // Gives this file the owner, group and mode of the file named `dosName`, which it is about
  // to replace (nothing when there is none). Returns false when the owner could not be
  // given (not permitted); the mode is given all the same.
  bool takeOwnerAndModeOf(std::string_view dosName);
  // For a long file written once, start to end, before it is synced and renamed into
  // place: what is written goes to disk as the writing goes on, so sync() waits for the
  // last few megabytes only.
  void syncWhileWriting();
  void close();  // verified

  // Write locks on a byte range of the file (fcntl open-file-description locks: held by
  // this open file, whichever process or thread holds it, until it is closed). The range
  // may lie past the end of the file. tryLockRange does not wait (FileLocks waits, by
  // retrying it); it returns whether the lock is held.
  bool tryLockRange(int64_t start, int64_t length);
  void unlockRange(int64_t start, int64_t length);  // lets go of a range this file holds
  // Which file this is: a rename over its name gives the name another identity.
  uint64_t identity();

 private:
  int64_t length();  // not counted by the test hook
  // Returns 0 or the error that stopped the write.
  int write(int64_t offset, std::span<const uint8_t> bytes, int64_t lengthBefore);

  void stopWriteBehind();
  // After ESTALE: opens the name again, which now holds the file that replaced this one.
  // False where that would lose something: a lock held, a write-behind under way, too many
  // tries.
  bool reopenStale();

  int fd_ = -1;
  bool append_ = false;
  std::string name_;
  int reopenFlags_ = 0;
  bool locked_ = false;
  int staleReopens_ = 0;
  std::unique_ptr<WriteBehind> writeBehind_;
};

// The identity (as DosFile::identity gives it) of the file at `path`, a name already
// resolved; 0 when none is there or the answer is stale (ESTALE: replaced on a file server).
uint64_t PathIdentity(const std::string& path);
// The identity DosFile::identity() gives for the file of that name; 0 when there is none.
// Not counted by the test hook.
uint64_t FileIdentity(std::string_view dosName);

// Removes a scratch file a failed write left behind; a missing one or a directory is left
// alone. Never throws and is not counted by the test hook: it runs while an error is on its way.
void RemoveScratchFile(std::string_view dosName);

// Creates the file (truncating one of that name) holding exactly `bytes`; when that fails,
// no file is left under the name, as before the call.
void CreateFileHolding(std::string_view dosName, std::span<const uint8_t> bytes);

// Test hooks, never set by the program. They fire once; 0 turns them off.
enum class FileFault {
  // The nth file operation from now (1 = the next) fails with a write error before it
  // starts, as a crash would stop the run there; each open, size, readAt, writeAt, append,
  // sync, truncate, owner change, close, erase and rename counts as one.
  kError,
  // The nth write from now that grows the file stops halfway through its new bytes and
  // fails with "No space left on device", as on a full disk; only such writes count.
  kShortWrite,
  // Counted as kError, but the run stops there as under kill -9: ProcessKilled is thrown,
  // which no error handler of the program catches.
  kKill,
  // The nth size, read, write or identity from now finds its descriptor stale (ESTALE), as
  // on a network file system after another host renamed a new file over the name.
  kStale,
};
struct ProcessKilled {};
// With `onlyOn`, only the operations and writes on the file of that DOS name count.
void FailFileOperationAfter(int operations, FileFault fault = FileFault::kError, std::string_view onlyOn = {});
// True while the armed fault has not fired yet: the run did fewer operations than the count.
bool FileFaultPending();

// The current directory as an absolute path; empty when it cannot be named.
std::string CurrentDirectory();
// Makes `path` the current directory, so every DOS name resolves there from now on. A
// missing directory is DOS error 3 (path not found).
void ChangeDirectory(const std::string& path);
