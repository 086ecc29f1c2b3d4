#include "host/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "host/file_system.h"
#include "host/write_behind.h"

namespace {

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

RunTimeError ErrorOf(std::string_view dosName, Operation operation, int error) {
  return RunTimeError{DosErrorFor(error, operation), std::string(dosName) + ": " + std::strerror(error)};
}

[[noreturn]] void Fail(std::string_view dosName, Operation operation, int error = errno) {
  throw ErrorOf(dosName, operation, error);
}

// For the operations a stale descriptor may be opened again for.
[[noreturn]] void FailOrStale(std::string_view dosName, Operation operation, int error = errno) {
  if (error == ESTALE) throw StaleFile{ErrorOf(dosName, operation, error)};
  Fail(dosName, operation, error);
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

uint64_t IdentityOf(uint64_t inode, dev_t device) { return inode ^ (static_cast<uint64_t>(device) << 48); }

// A file's kind, identity and size, asked for alone. A stat that returns a file's times
// marks them as looked at, and the kernel (multigrain timestamps: ext4, XFS, Btrfs, tmpfs)
// then stamps the file's next write with a fine-grained time, an inode update through the
// journal that the writes within one clock tick otherwise share. The door's checks and
// sizes ask for no times, so a sale's writes under the game lock skip most such updates.
struct Status {
  mode_t mode = 0;
  uint64_t identity = 0;
  int64_t size = 0;
};

bool StatusOf(int directory, const char* path, int flags, Status& status) {
  struct statx found {};
  if (statx(directory, path, flags, STATX_TYPE | STATX_INO | STATX_SIZE, &found) == 0) {
    status.mode = found.stx_mode;
    status.identity = IdentityOf(found.stx_ino, makedev(found.stx_dev_major, found.stx_dev_minor));
    status.size = static_cast<int64_t>(found.stx_size);
    return true;
  }
  // A kernel before statx says ENOSYS; a container's older seccomp filter said EPERM, which
  // statx itself never gives.
  if (errno != ENOSYS && errno != EPERM) return false;
  struct stat old;
  if (fstatat(directory, path, &old, flags) != 0) return false;
  status.mode = old.st_mode;
  status.identity = IdentityOf(old.st_ino, old.st_dev);
  status.size = old.st_size;
  return true;
}

bool StatusOfPath(const std::string& path, Status& status, bool followLink = true) {
  return StatusOf(AT_FDCWD, path.c_str(), followLink ? 0 : AT_SYMLINK_NOFOLLOW, status);
}

bool StatusOfDescriptor(int fd, Status& status) { return StatusOf(fd, "", AT_EMPTY_PATH, status); }

bool EntryExists(const std::string& path) {
  Status status;
  return StatusOfPath(path, status, false);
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

int OpenPath(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int OpenMakingEntryFirst(const std::string& path, int flags) {
  if ((flags & O_CREAT) == 0) return OpenPath(path, flags);
  const bool exclusive = (flags & O_EXCL) != 0;
  if (mknod(path.c_str(), S_IFREG | 0666, 0) != 0) {
    if (errno == EEXIST && exclusive) return -1;
    // No regular file made this way here (or no right to): the open creates it, as it would.
    if (errno != EEXIST) return OpenPath(path, flags);
  }
  const int fd = OpenPath(path, flags & ~(O_CREAT | O_EXCL));
  if (fd >= 0 || exclusive || errno != ENOENT) return fd;
  // Erased again at once by another node, or a link to nowhere: the open makes it.
  return OpenPath(path, flags);
}

namespace {

class HostFile : public OpenFile {
 public:
  HostFile(int fd, HostDirectory directory, std::string_view dosName, int reopenFlags, bool append)
      : fd_(fd), append_(append), name_(dosName), reopenFlags_(reopenFlags), directory_(std::move(directory)) {}
  ~HostFile() override {
    writeBehind_.reset();  // its thread syncs the descriptor: stopped before the close
    if (fd_ >= 0) ::close(fd_);
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  bool isOpen() const override { return fd_ >= 0; }

  int64_t size() override {
    Status status;
    if (!StatusOfDescriptor(fd_, status)) FailOrStale(name_, Operation::kRead);
    return status.size;
  }

  size_t readAt(int64_t offset, std::span<uint8_t> buffer) override {
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = pread(fd_, buffer.data() + done, buffer.size() - done, offset + static_cast<int64_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FailOrStale(name_, Operation::kRead);
      if (n == 0) break;  // end of file
      done += static_cast<size_t>(n);
    }
    return done;
  }

  void writeAt(int64_t offset, std::span<const uint8_t> bytes) override {
    if (const int error = write(offset, bytes)) FailOrStale(name_, Operation::kWrite, error);
  }

  void append(int64_t offset, std::span<const uint8_t> bytes, int64_t knownLength) override {
    const int64_t lengthBefore = knownLength >= 0 ? knownLength : size();
    const int error = write(offset, bytes);
    if (error == 0) return;
    std::string detail = name_ + ": " + std::strerror(error);
    int truncated = -1;
    do {
      truncated = ftruncate(fd_, lengthBefore);
    } while (truncated != 0 && errno == EINTR);
    if (truncated != 0) detail += std::string(" (not cut back: ") + std::strerror(errno) + ")";
    RunTimeError failure{DosErrorFor(error, Operation::kWrite), detail};
    if (error == ESTALE) throw StaleFile{failure};
    throw failure;
  }

  void sync() override {
    stopWriteBehind();
    if (fsync(fd_) != 0) Fail(name_, Operation::kWrite);
  }

  void truncate(int64_t length) override {
    int result = -1;
    do {
      result = ftruncate(fd_, length);
    } while (result != 0 && errno == EINTR);
    if (result != 0) Fail(name_, Operation::kWrite);
  }

  bool takeOwnerAndModeOf(std::string_view dosName) override {
    struct stat old;
    if (stat(directory_.resolve(dosName).c_str(), &old) != 0) {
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

  void dropCached(int64_t offset, int64_t length) override {
    // Only a hint: a host that keeps the pages anyway loses nothing.
    (void)posix_fadvise(fd_, offset, length, POSIX_FADV_DONTNEED);
  }

  void syncWhileWriting() override {
    if (writeBehind_) return;
    try {
      writeBehind_ = std::make_unique<WriteBehind>(fd_);
    } catch (const std::system_error&) {
      // No thread to spare: sync() then forces the whole file at the end, only later.
    }
  }

  void close() override {
    writeBehind_.reset();
    // The descriptor is gone whatever close() answers (EINTR included), so it is never
    // closed twice.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) Fail(name_, Operation::kWrite);
  }

  // Tries without blocking: FileLocks waits, sleeping between tries, as a blocking
  // F_OFD_SETLKW could only be cut short by a signal, and network file systems mishandle an
  // interrupted lock request.
  bool tryLockRange(int64_t start, int64_t length) override {
    struct flock range = Range(F_WRLCK, start, length);
    while (fcntl(fd_, F_OFD_SETLK, &range) != 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      Fail(name_, Operation::kWrite);
    }
    locked_ = true;
    return true;
  }

  void unlockRange(int64_t start, int64_t length) override {
    struct flock range = Range(F_UNLCK, start, length);
    while (fcntl(fd_, F_OFD_SETLK, &range) != 0) {
      if (errno != EINTR) Fail(name_, Operation::kWrite);
    }
  }

  uint64_t identity() override {
    Status status;
    if (!StatusOfDescriptor(fd_, status)) FailOrStale(name_, Operation::kRead);
    return status.identity;
  }

  std::unique_ptr<OpenFile> reopen() override {
    if (locked_ || writeBehind_) return nullptr;
    const int fd = OpenPath(directory_.resolve(name_), reopenFlags_);
    if (fd < 0) return nullptr;
    return std::make_unique<HostFile>(fd, directory_, name_, reopenFlags_, append_);
  }

 private:
  // Returns 0 or the error that stopped the write.
  int write(int64_t offset, std::span<const uint8_t> bytes) {
    const int error = WriteAll(fd_, append_, offset, bytes);
    if (error == 0 && writeBehind_) writeBehind_->wrote(bytes.size());
    return error;
  }

  // An error one of its syncs met fails the file now: this descriptor's fsync would no
  // longer report it.
  void stopWriteBehind() {
    if (!writeBehind_) return;
    const int error = writeBehind_->stop();
    writeBehind_.reset();
    if (error != 0) Fail(name_, Operation::kWrite, error);
  }

  int fd_;
  bool append_;
  std::string name_;
  int reopenFlags_;
  HostDirectory directory_;  // where the name is resolved again
  bool locked_ = false;
  std::unique_ptr<WriteBehind> writeBehind_;
};

}  // namespace

std::string HostDirectory::pathOf(std::string_view name) const {
  if (root_.empty() || name.empty() || name.front() == '/') return std::string(name);
  return root_ + "/" + std::string(name);
}

std::string HostDirectory::resolve(std::string_view dosName) {
  const std::string asked = pathOf(dosName);
  if (asked.empty() || EntryExists(asked)) return asked;
  const size_t slash = asked.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : asked.substr(0, slash + 1);
  const std::string name = asked.substr(prefix.size());
  if (const auto match = FindIgnoringCase(prefix.empty() ? "." : prefix, name)) return prefix + *match;
  return prefix + UpperAscii(name);
}

bool HostDirectory::isRegularFile(std::string_view dosName) {
  Status status;
  return StatusOfPath(resolve(dosName), status) && S_ISREG(status.mode);
}

void HostDirectory::erase(std::string_view dosName) {
  if (unlink(resolve(dosName).c_str()) != 0) Fail(dosName, Operation::kName);
}

void HostDirectory::rename(std::string_view from, std::string_view to) {
  if (::rename(resolve(from).c_str(), resolve(to).c_str()) != 0) Fail(from, Operation::kName);
}

std::unique_ptr<OpenFile> HostDirectory::open(std::string_view dosName, OpenMode mode) {
  int flags = O_RDWR;
  if (mode == OpenMode::kReadOnly) flags = O_RDONLY;
  if (mode == OpenMode::kCreate) flags = O_RDWR | O_CREAT | O_TRUNC;
  if (mode == OpenMode::kAppendText) flags = O_WRONLY | O_CREAT | O_APPEND;
  if (mode == OpenMode::kOpenOrCreate) flags = O_RDWR | O_CREAT;
  if (mode == OpenMode::kCreateNew) flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  const std::string path = resolve(dosName);
  // Whatever holds the name goes first, so that O_EXCL creates the file here and a link
  // planted under the name is never followed.
  if (mode == OpenMode::kCreateNew && unlink(path.c_str()) != 0 && errno != ENOENT) Fail(dosName, Operation::kName);
  const int fd = OpenMakingEntryFirst(path, flags);
  if (fd < 0) Fail(dosName, Operation::kName);
  return std::make_unique<HostFile>(fd, *this, dosName, flags & ~(O_CREAT | O_TRUNC | O_EXCL),
                                    mode == OpenMode::kAppendText);
}

uint64_t HostDirectory::fileIdentity(std::string_view dosName) {
  Status status;
  if (!StatusOfPath(resolve(dosName), status)) return 0;
  return status.identity;
}

uint64_t HostDirectory::pathIdentity(const std::string& path, int64_t* size) {
  Status status;
  if (!StatusOfPath(path, status) || !S_ISREG(status.mode)) return 0;
  if (size != nullptr) *size = status.size;
  return status.identity;
}

void HostDirectory::removeScratchFile(std::string_view dosName) {
  const int savedErrno = errno;
  const std::string path = resolve(dosName);
  struct stat status;
  if (lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) unlink(path.c_str());
  errno = savedErrno;
}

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
