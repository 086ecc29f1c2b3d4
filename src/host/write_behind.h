#pragma once
// Forces a file being written to disk a few megabytes at a time while the writing goes on,
// on a thread of its own. A long file that must be on disk before it is renamed into place
// then waits at its final fsync for its last few megabytes only, not for all of them: the
// disk's flush of the rest overlapped the work that produced them.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class WriteBehind {
 public:
  explicit WriteBehind(int fd);  // std::system_error when no thread can be started
  ~WriteBehind();  // stops the thread
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // `bytes` more were written to the file.
  void wrote(uint64_t bytes);
  // Stops the thread, after the sync it is in. Returns the first error a sync met (errno),
  // or 0. The error must be told: the file's own fsync may no longer report it.
  int stop();
  // How many of the bytes written the thread has synced so far.
  uint64_t synced();

 private:
  void run();

  const int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t written_ = 0;
  uint64_t synced_ = 0;
  bool stopping_ = false;
  int error_ = 0;
  std::thread thread_;
};
