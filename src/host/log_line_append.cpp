#include "host/log_line_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/file_system.h"
#include "host/host_directory.h"
#include "host/system_clock.h"
#include "machine/file_locks.h"

namespace {

flock LogLock(short type) {
  flock range{};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kLogLockOffset);
  range.l_len = 1;
  return range;
}

void SleepMs(int milliseconds) {
  timespec left{0, static_cast<long>(milliseconds) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// A non-blocking try, again and again with a growing pause: no signal interrupts a wait,
// which file systems shared between hosts handle badly.
bool LockWithin(int fd, int patienceMs) {
  const int64_t giveUpAt = MonotonicMilliseconds() + patienceMs;
  int pauseMs = 0;
  while (true) {
    flock range = LogLock(F_WRLCK);
    if (fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    const int64_t left = giveUpAt - MonotonicMilliseconds();
    if (left <= 0) return false;
    pauseMs = NextLockRetryPause(pauseMs);
    SleepMs(static_cast<int>(std::min<int64_t>(pauseMs, left)));
  }
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

std::string AppendLogLine(std::string_view dosName, std::string_view line) {
  const std::string path = ResolveDosName(dosName);
  const int fd = OpenMakingEntryFirst(path, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return ErrorText(errno);
  const bool locked = LockWithin(fd, kLogLockPatienceMs);
  struct stat before {};
  const bool sized = fstat(fd, &before) == 0;
  ssize_t written = -1;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  const int writeError = errno;
  std::string failure;
  if (written != static_cast<ssize_t>(line.size())) {
    failure = written < 0 ? ErrorText(writeError) : "No space left on device";
    // A cut line would run into the next one: it goes, where the end is still where this
    // line's part ends (the lock keeps other writers out; without it, the size tells).
    struct stat after {};
    const bool ownEnd = locked || (fstat(fd, &after) == 0 && after.st_size == before.st_size + written);
    if (written > 0 && sized && ownEnd) {
      while (ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
      }
    }
  }
  if (locked) {
    flock range = LogLock(F_UNLCK);
    fcntl(fd, F_OFD_SETLK, &range);
  }
  ::close(fd);
  return failure;
}
