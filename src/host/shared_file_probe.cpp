#include "host/shared_file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kLockProbe = "ZGSHARE1.TMP";
constexpr const char* kRenameProbe = "ZGSHARE2.TMP";
constexpr const char* kRenameScratch = "ZGSHARE3.TMP";
constexpr off_t kProbeByte = off_t{1} << 40;

bool TryLock(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kProbeByte;
  range.l_len = 1;
  int result;
  do {
    result = fcntl(fd, F_OFD_SETLK, &range);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool WriteWhole(const char* name, const char* text) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const size_t length = std::strlen(text);
  const bool whole = write(fd, text, length) == static_cast<ssize_t>(length) && fsync(fd) == 0;
  return close(fd) == 0 && whole;
}

// What a fresh open of `name` reads, and which inode it is.
bool ReadFresh(const char* name, char* text, size_t size, ino_t& inode) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  const ssize_t n = fstat(fd, &status) == 0 ? read(fd, text, size - 1) : -1;
  close(fd);
  if (n < 0) return false;
  text[n] = '\0';
  inode = status.st_ino;
  return true;
}

// Runs `child` in a process of its own (only system calls there) and gives its exit status,
// or -1.
template <typename Child>
int InChild(Child child) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(child());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ProbeLocks(SharedFileProbe& probe) {
  const int fd = open(kLockProbe, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    probe.failure = std::string("cannot create ") + kLockProbe + ": " + std::strerror(errno);
    return;
  }
  // Held here: another process must be kept out, then let in once it is let go.
  if (TryLock(fd, F_WRLCK)) {
    probe.locksExclude = InChild([] {
      const int other = open(kLockProbe, O_RDWR | O_CLOEXEC);
      return other >= 0 && !TryLock(other, F_WRLCK) ? 0 : 1;
    }) == 0;
    TryLock(fd, F_UNLCK);
    probe.locksHandedOn = InChild([] {
      const int other = open(kLockProbe, O_RDWR | O_CLOEXEC);
      return other >= 0 && TryLock(other, F_WRLCK) ? 0 : 1;
    }) == 0;
  }
  // Held by a process that ends holding it: the lock must go with it.
  if (InChild([] {
        const int other = open(kLockProbe, O_RDWR | O_CLOEXEC);
        return other >= 0 && TryLock(other, F_WRLCK) ? 0 : 1;
      }) == 0)
    probe.deadHolderFreed = TryLock(fd, F_WRLCK);
  close(fd);
  unlink(kLockProbe);
}

void ProbeRename(SharedFileProbe& probe) {
  if (!WriteWhole(kRenameProbe, "old")) {
    probe.failure = std::string("cannot write ") + kRenameProbe + ": " + std::strerror(errno);
    return;
  }
  char text[8];
  ino_t before = 0;
  // Another process reads the old file first, so a cache of its own would hold it.
  const int kept = open(kRenameProbe, O_RDONLY | O_CLOEXEC);
  const bool seenBefore = ReadFresh(kRenameProbe, text, sizeof text, before) && std::strcmp(text, "old") == 0;
  const bool replaced = WriteWhole(kRenameScratch, "new") && rename(kRenameScratch, kRenameProbe) == 0;
  ino_t after = 0;
  const bool here = ReadFresh(kRenameProbe, text, sizeof text, after) && std::strcmp(text, "new") == 0;
  const ino_t old = before;
  const bool there = InChild([old] {
                       char seen[8];
                       ino_t inode = 0;
                       return ReadFresh(kRenameProbe, seen, sizeof seen, inode) && std::strcmp(seen, "new") == 0 &&
                                      inode != old
                                  ? 0
                                  : 1;
                     }) == 0;
  probe.renameSeen = kept >= 0 && seenBefore && replaced && here && there && after != before;
  if (kept >= 0) close(kept);
  unlink(kRenameProbe);
  unlink(kRenameScratch);
}

// The mount the current directory lies on: the longest mount point that is a prefix of it.
void FindMount(SharedFileProbe& probe) {
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return;
  const std::string directory = here;
  std::ifstream table("/proc/self/mountinfo");
  size_t best = 0;
  for (std::string line; std::getline(table, line);) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options, field;
    fields >> id >> parent >> device >> root >> point >> options;
    while (fields >> field && field != "-") {
    }
    std::string type, source, superOptions;
    fields >> type >> source >> superOptions;
    const bool under = directory == point || point == "/" ||
                       (directory.rfind(point, 0) == 0 && directory.size() > point.size() && directory[point.size()] == '/');
    if (under && point.size() >= best) {
      best = point.size();
      probe.fileSystem = type;
      probe.mountOptions = options + "," + superOptions;
    }
  }
}

}  // namespace

SharedFileProbe ProbeSharedDirectory() {
  SharedFileProbe probe;
  FindMount(probe);
  ProbeLocks(probe);
  if (probe.failure.empty()) ProbeRename(probe);
  return probe;
}
