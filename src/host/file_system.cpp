#include "host/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "machine/file_locks.h"
#include "machine/program_end.h"
#include "host/write_behind.h"

namespace {

int operationsBeforeFailure = 0;
FileFault armedFault = FileFault::kError;
std::string armedName;  // empty: every file counts

enum class Operation { kName, kRead, kWrite };

char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](char ch) { return UpperAscii(ch); });
  return result;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAscii(x) == UpperAscii(y);
         });
}

// The DOS error number for a failed system call.
int DosErrorFor(int error, Operation operation) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return dos_error::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_error::kWriteError;
    default:
      break;
  }
  switch (operation) {
    case Operation::kRead:
      return dos_error::kReadError;
    case Operation::kWrite:
      return dos_error::kWriteError;
    case Operation::kName:
      break;
  }
  return dos_error::kAccessDenied;
}

[[noreturn]] void Fail(std::string_view dosName, Operation operation, int error = errno) {
  throw RunTimeError{DosErrorFor(error, operation), std::string(dosName) + ": " + std::strerror(error)};
}

// Whether the hooks count an operation on this file.
bool Counts(std::string_view dosName) { return armedName.empty() || SameIgnoringCase(armedName, dosName); }

// The error hook's countdown: the operation that brings it to zero fails before it starts.
void CountOperation(std::string_view dosName) {
  const bool counted = armedFault == FileFault::kError || armedFault == FileFault::kKill;
  if (!counted || operationsBeforeFailure <= 0 || !Counts(dosName)) return;
  if (--operationsBeforeFailure > 0) return;
  if (armedFault == FileFault::kKill) throw ProcessKilled{};
  throw RunTimeError{dos_error::kWriteError, std::string(dosName) + ": stopped by the test hook"};
}

// The short-write hook's countdown, run for each write that grows its file: true for the
// one to cut short.
bool CutThisWriteShort(std::string_view dosName) {
  if (armedFault != FileFault::kShortWrite || operationsBeforeFailure <= 0 || !Counts(dosName)) return false;
  return --operationsBeforeFailure == 0;
}

// The stale-descriptor hook's countdown, run for each size, read, write and identity.
bool StaleThisTime() {
  if (armedFault != FileFault::kStale || operationsBeforeFailure <= 0) return false;
  return --operationsBeforeFailure == 0;
}

// Writes the bytes at the offset (at the end for a descriptor in append mode). Returns 0,
// or the error that stopped it, part of the bytes perhaps written.
int WriteAll(int fd, bool append, int64_t offset, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const uint8_t* from = bytes.data() + done;
    const size_t count = bytes.size() - done;
    const ssize_t n = append ? write(fd, from, count) : pwrite(fd, from, count, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;  // no progress: the disk is full
    done += static_cast<size_t>(n);
  }
  return 0;
}

struct flock Range(short type, int64_t start, int64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return range;  // l_pid stays 0, as open-file-description locks require
}

uint64_t IdentityOf(const struct stat& status) {
  return static_cast<uint64_t>(status.st_ino) ^ (static_cast<uint64_t>(status.st_dev) << 48);
}

bool EntryExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// The entry of `directory` spelled like `name` ignoring case; the first in byte order when
// several are, so the choice does not depend on the directory's order.
std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (SameIgnoringCase(candidate, name) && (!found || candidate < *found)) found = std::string(candidate);
  }
  closedir(dir);
  return found;
}

int OpenRetrying(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int OpenMakingEntryFirst(const std::string& path, int flags) {
  if ((flags & O_CREAT) == 0) return OpenRetrying(path, flags);
  const bool exclusive = (flags & O_EXCL) != 0;
  if (mknod(path.c_str(), S_IFREG | 0666, 0) != 0) {
    if (errno == EEXIST && exclusive) return -1;
    // No regular file made this way here (or no right to): the open creates it, as it would.
    if (errno != EEXIST) return OpenRetrying(path, flags);
  }
  const int fd = OpenRetrying(path, flags & ~(O_CREAT | O_EXCL));
  if (fd >= 0 || exclusive || errno != ENOENT) return fd;
  // Erased again at once by another node, or a link to nowhere: the open makes it.
  return OpenRetrying(path, flags);
}

std::string ResolveDosName(std::string_view dosName) {
  const std::string asked(dosName);
  if (asked.empty() || EntryExists(asked)) return asked;
  const size_t slash = asked.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : asked.substr(0, slash + 1);
  const std::string name = asked.substr(prefix.size());
  if (const auto match = FindIgnoringCase(prefix.empty() ? "." : prefix, name)) return prefix + *match;
  return prefix + UpperAscii(name);
}

bool IsRegularFile(std::string_view dosName) {
  struct stat status;
  return stat(ResolveDosName(dosName).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void EraseFile(std::string_view dosName) {
  CountOperation(dosName);
  if (unlink(ResolveDosName(dosName).c_str()) != 0) Fail(dosName, Operation::kName);
}

void RenameFile(std::string_view from, std::string_view to) {
  CountOperation(from);
  if (rename(ResolveDosName(from).c_str(), ResolveDosName(to).c_str()) != 0) Fail(from, Operation::kName);
}

DosFile::DosFile(std::string_view dosName, Mode mode)
    : append_(mode == Mode::kAppendText), name_(dosName) {
  CountOperation(name_);
  int flags = O_RDWR;
  if (mode == Mode::kReadOnly) flags = O_RDONLY;
  if (mode == Mode::kCreate) flags = O_RDWR | O_CREAT | O_TRUNC;
  if (mode == Mode::kAppendText) flags = O_WRONLY | O_CREAT | O_APPEND;
  if (mode == Mode::kOpenOrCreate) flags = O_RDWR | O_CREAT;
  if (mode == Mode::kCreateNew) flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  reopenFlags_ = flags & ~(O_CREAT | O_TRUNC | O_EXCL);
  const std::string path = ResolveDosName(dosName);
  // Whatever holds the name goes first, so that O_EXCL creates the file here and a link
  // planted under the name is never followed.
  if (mode == Mode::kCreateNew && unlink(path.c_str()) != 0 && errno != ENOENT) Fail(name_, Operation::kName);
  fd_ = OpenMakingEntryFirst(path, flags);
  if (fd_ < 0) Fail(name_, Operation::kName);
}

bool DosFile::reopenStale() {
  constexpr int kMostReopens = 3;
  if (locked_ || writeBehind_ || ++staleReopens_ > kMostReopens) return false;
  const std::string path = ResolveDosName(name_);
  int fd = -1;
  do {
    fd = open(path.c_str(), reopenFlags_ | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  ::close(fd_);
  fd_ = fd;
  return true;
}

DosFile::DosFile() = default;

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      append_(other.append_),
      name_(std::move(other.name_)),
      reopenFlags_(other.reopenFlags_),
      locked_(other.locked_),
      staleReopens_(other.staleReopens_),
      writeBehind_(std::move(other.writeBehind_)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    writeBehind_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    append_ = other.append_;
    name_ = std::move(other.name_);
    reopenFlags_ = other.reopenFlags_;
    locked_ = other.locked_;
    staleReopens_ = other.staleReopens_;
    writeBehind_ = std::move(other.writeBehind_);
  }
  return *this;
}

DosFile::~DosFile() {
  writeBehind_.reset();  // its thread syncs the descriptor: stopped before the close
  if (fd_ >= 0) ::close(fd_);
}

int64_t DosFile::size() {
  CountOperation(name_);
  return length();
}

size_t DosFile::readAt(int64_t offset, std::span<uint8_t> buffer) {
  CountOperation(name_);
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = -1;
    if (StaleThisTime()) {
      errno = ESTALE;
    } else {
      n = pread(fd_, buffer.data() + done, buffer.size() - done, offset + static_cast<int64_t>(done));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ESTALE && reopenStale()) {
      done = 0;  // all of it from the file as it is now
      continue;
    }
    if (n < 0) Fail(name_, Operation::kRead);
    if (n == 0) break;  // end of file
    done += static_cast<size_t>(n);
  }
  return done;
}

int64_t DosFile::length() {
  struct stat status;
  while (StaleThisTime() ? (errno = ESTALE, true) : fstat(fd_, &status) != 0) {
    if (errno == ESTALE && reopenStale()) continue;
    Fail(name_, Operation::kRead);
  }
  return status.st_size;
}

int DosFile::write(int64_t offset, std::span<const uint8_t> bytes, int64_t lengthBefore) {
  const int64_t start = append_ ? lengthBefore : offset;
  const int64_t end = start + static_cast<int64_t>(bytes.size());
  if (end > lengthBefore && CutThisWriteShort(name_)) {
    const int64_t overwritten = std::max<int64_t>(lengthBefore - start, 0);
    const auto kept = static_cast<size_t>(overwritten + (end - start - overwritten) / 2);
    const int error = WriteAll(fd_, append_, offset, bytes.first(kept));
    return error != 0 ? error : ENOSPC;
  }
  int error = StaleThisTime() ? ESTALE : WriteAll(fd_, append_, offset, bytes);
  // A stale descriptor wrote nothing to the file the name holds now.
  while (error == ESTALE && reopenStale()) error = WriteAll(fd_, append_, offset, bytes);
  if (error == 0 && writeBehind_) writeBehind_->wrote(bytes.size());
  return error;
}

void DosFile::writeAt(int64_t offset, std::span<const uint8_t> bytes) {
  CountOperation(name_);
  const int64_t lengthBefore = armedFault == FileFault::kShortWrite ? length() : 0;
  if (const int error = write(offset, bytes, lengthBefore)) Fail(name_, Operation::kWrite, error);
}

void DosFile::append(int64_t offset, std::span<const uint8_t> bytes) {
  CountOperation(name_);
  const int64_t lengthBefore = length();
  const int error = write(offset, bytes, lengthBefore);
  if (error == 0) return;
  std::string detail = name_ + ": " + std::strerror(error);
  int truncated = -1;
  do {
    truncated = ftruncate(fd_, lengthBefore);
  } while (truncated != 0 && errno == EINTR);
  if (truncated != 0) detail += std::string(" (not cut back: ") + std::strerror(errno) + ")";
  throw RunTimeError{DosErrorFor(error, Operation::kWrite), detail};
}

void DosFile::sync() {
  CountOperation(name_);
  stopWriteBehind();
  if (fsync(fd_) != 0) Fail(name_, Operation::kWrite);
}

void DosFile::truncate(int64_t length) {
  CountOperation(name_);
  int result = -1;
  do {
    result = ftruncate(fd_, length);
  } while (result != 0 && errno == EINTR);
  if (result != 0) Fail(name_, Operation::kWrite);
}

bool DosFile::takeOwnerAndModeOf(std::string_view dosName) {
  CountOperation(name_);
  struct stat old;
  if (stat(ResolveDosName(dosName).c_str(), &old) != 0) {
    if (errno == ENOENT) return true;
    Fail(dosName, Operation::kName);
  }
  struct stat mine;
  if (fstat(fd_, &mine) != 0) Fail(name_, Operation::kRead);
  bool owned = true;
  if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
    if (fchown(fd_, old.st_uid, old.st_gid) != 0) {
      if (errno != EPERM) Fail(name_, Operation::kWrite);
      // A user may still give the group, when he is in it.
      owned = false;
      if (mine.st_gid != old.st_gid && fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
        Fail(name_, Operation::kWrite);
    }
  }
  if (fchmod(fd_, old.st_mode & 07777) != 0) Fail(name_, Operation::kWrite);
  return owned;
}

void DosFile::syncWhileWriting() {
  if (writeBehind_) return;
  try {
    writeBehind_ = std::make_unique<WriteBehind>(fd_);
  } catch (const std::system_error&) {
    // No thread to spare: sync() then forces the whole file at the end, only later.
  }
}

// An error one of its syncs met fails the file now: this descriptor's fsync would no
// longer report it.
void DosFile::stopWriteBehind() {
  if (!writeBehind_) return;
  const int error = writeBehind_->stop();
  writeBehind_.reset();
  if (error != 0) Fail(name_, Operation::kWrite, error);
}

void DosFile::close() {
  CountOperation(name_);
  writeBehind_.reset();
  // The descriptor is gone whatever close() answers (EINTR included), so it is never
  // closed twice.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) Fail(name_, Operation::kWrite);
}

uint64_t FileIdentity(std::string_view dosName) {
  struct stat status;
  if (stat(ResolveDosName(dosName).c_str(), &status) != 0) return 0;
  return IdentityOf(status);
}

void RemoveScratchFile(std::string_view dosName) {
  const int savedErrno = errno;
  const std::string path = ResolveDosName(dosName);
  struct stat status;
  if (lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) unlink(path.c_str());
  errno = savedErrno;
}

void CreateFileHolding(std::string_view dosName, std::span<const uint8_t> bytes) {
  DosFile file(dosName, DosFile::Mode::kCreate);
  try {
    file.append(0, bytes);
  } catch (const RunTimeError&) {
    // An empty file would pass for one already made; the write's error ends the run.
    unlink(ResolveDosName(dosName).c_str());
    throw;
  }
  file.close();
}

bool DosFile::tryLockRange(int64_t start, int64_t length) {
  struct flock range = Range(F_WRLCK, start, length);
  while (fcntl(fd_, F_OFD_SETLK, &range) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    Fail(name_, Operation::kWrite);
  }
  locked_ = true;
  return true;
}

void DosFile::unlockRange(int64_t start, int64_t length) {
  struct flock range = Range(F_UNLCK, start, length);
  while (fcntl(fd_, F_OFD_SETLK, &range) != 0) {
    if (errno != EINTR) Fail(name_, Operation::kWrite);
  }
}

// Tries without blocking and sleeps between tries: a blocking F_OFD_SETLKW could only be
// cut short by a signal, and network file systems mishandle an interrupted lock request.
uint64_t DosFile::identity() {
  struct stat status;
  while (StaleThisTime() ? (errno = ESTALE, true) : fstat(fd_, &status) != 0) {
    if (errno == ESTALE && reopenStale()) continue;
    Fail(name_, Operation::kRead);
  }
  return IdentityOf(status);
}

uint64_t PathIdentity(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return IdentityOf(status);
}

void FailFileOperationAfter(int operations, FileFault fault, std::string_view onlyOn) {
  operationsBeforeFailure = std::max(operations, 0);
  armedFault = fault;
  armedName = onlyOn;
}

bool FileFaultPending() { return operationsBeforeFailure > 0; }

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "";
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

void ChangeDirectory(const std::string& path) {
  if (chdir(path.c_str()) == 0) return;
  const int error = errno;
  const int code = error == ENOENT ? dos_error::kPathNotFound : DosErrorFor(error, Operation::kName);
  throw RunTimeError{code, path + ": " + std::strerror(error)};
}
