#pragma once
// Another process holding a lock on a file of the door directory, as another node would:
// a child takes a write lock on a byte range of the file and keeps it until told to let go
// (or until the test's process ends, which closes the pipe).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "fakes/fake_platform.h"

class LockHolder {
 public:
  LockHolder(const std::string& path, int64_t start, int64_t length) {
    const std::string where = InTestDirectory(path);
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and _exit. Every other descriptor goes,
      // so this child keeps no other holder's release pipe open.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != ready[1] && fd != release_[0]) close(fd);
      const int fd = open(where.c_str(), O_RDWR);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      range.l_start = start;
      range.l_len = length;
      const char held = fd >= 0 && fcntl(fd, F_OFD_SETLK, &range) == 0 ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(2);
      char byte;
      while (read(release_[0], &byte, 1) < 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char held = 'n';
    if (read(ready[0], &held, 1) != 1 || held != 'y') held_ = false;
    close(ready[0]);
  }
  ~LockHolder() { letGo(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  // Async-signal-safe and idempotent: a waiter's callback may call it from inside the wait.
  void letGo() {
    if (release_[1] >= 0) close(release_[1]);
    release_[1] = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = true;
};
