#pragma once
// A disk that fills up: while the object lives, no file of this process grows past `bytes`
// bytes. A write across that mark stops short there and the next one fails, as on a full
// disk (the process's file-size limit, EFBIG; the SIGXFSZ it raises is ignored meanwhile).

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

class FullDiskAt {
 public:
  explicit FullDiskAt(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
    rlimit tight = saved_;
    tight.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  }
  ~FullDiskAt() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FullDiskAt(const FullDiskAt&) = delete;
  FullDiskAt& operator=(const FullDiskAt&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};
