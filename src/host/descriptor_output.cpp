/*
 * Both loops write what the descriptor takes, drop that from the front of the view and poll for
 * room when it is full. WriteAll waits without limit; WriteWithin makes its tries through WriteNow
 * and cuts each poll to the nearer of its two limits.
 */
#include "host/descriptor_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/system_clock.h"

namespace {

// One write that never blocks, on a descriptor whose flags belong to the BBS: they are
// restored at once, before anything else can look at them.
ssize_t WriteNow(int fd, bool socket, std::string_view bytes) {
  if (socket) return send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) != 0) return write(fd, bytes.data(), bytes.size());
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return write(fd, bytes.data(), bytes.size());
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  // Restoring the flags can change errno, which WriteWithin reads to tell a full descriptor from a
  // refusal.
  const int saved = errno;
  fcntl(fd, F_SETFL, flags);
  errno = saved;
  return written;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      // An interrupted poll leaves revents at 0, so the loop simply tries the write again.
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
      if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

WriteOutcome WriteWithin(int fd, bool socket, std::string_view& bytes, int64_t stallMs, int64_t giveUpAtMs) {
  int64_t lastProgress = MonotonicMilliseconds();
  while (!bytes.empty()) {
    const ssize_t written = WriteNow(fd, socket, bytes);
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      lastProgress = MonotonicMilliseconds();
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is tested first.
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return WriteOutcome::kRefused;
    const int64_t now = MonotonicMilliseconds();
    if (giveUpAtMs >= 0 && now >= giveUpAtMs) return WriteOutcome::kTimeUp;
    if (now - lastProgress >= stallMs) return WriteOutcome::kStalled;
    // With stallMs 5000, progress at 1000 and now 3000, this gives 3000; a giveUpAtMs of 4500 cuts
    // it to 1500. The checks above keep both above zero.
    int64_t waitMs = lastProgress + stallMs - now;
    if (giveUpAtMs >= 0) waitMs = std::min(waitMs, giveUpAtMs - now);
    pollfd ready{fd, POLLOUT, 0};
    // The cap keeps the wait within an int; a poll that times out goes round to write and test the
    // limits again.
    if (poll(&ready, 1, static_cast<int>(std::min<int64_t>(waitMs, 60000))) < 0 && errno != EINTR) {
      return WriteOutcome::kRefused;
    }
    if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return WriteOutcome::kRefused;
  }
  return WriteOutcome::kWritten;
}
