#include "host/log_line_append.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "fakes/fake_platform.h"

namespace {

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const char* path, const std::string& text) {
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  WriteFileBytes(path, bytes);
}

// Opens the log as another writer would and takes its lock.
int HoldTheLogLock() {
  const int fd = open(InTestDirectory("ZGAME.LOG").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  flock range{};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kLogLockOffset);
  range.l_len = 1;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &range), 0);
  return fd;
}

// A line that does not fit on the disk leaves nothing of itself behind: the next line
// starts where the last whole one ended. A file size limit cuts the write as a full disk does.
TEST(LogLineAppend, ACutLineIsTakenBack) {
  TemporaryDirectory directory;
  WriteText("ZGAME.LOG", "first line\n");
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20, 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string failure = AppendLogLine("ZGAME.LOG", "a line longer than the room left\n");
    _exit(failure == "No space left on device" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not reported";
  EXPECT_EQ(FileText("ZGAME.LOG"), "first line\n");

  EXPECT_EQ(AppendLogLine("ZGAME.LOG", "next\n"), "");
  EXPECT_EQ(FileText("ZGAME.LOG"), "first line\nnext\n");
}

// A writer holding the log's lock (another host's node, in two writes) keeps a line out
// until it is done.
TEST(LogLineAppend, WaitsForTheLockOfAnotherWriter) {
  TemporaryDirectory directory;
  const int other = HoldTheLogLock();
  ASSERT_EQ(write(other, "other ", 6), 6);

  std::thread appender([] { EXPECT_EQ(AppendLogLine("ZGAME.LOG", "mine\n"), ""); });
  usleep(100 * 1000);
  ASSERT_EQ(write(other, "half\n", 5), 5);
  close(other);  // and its lock with it
  appender.join();

  EXPECT_EQ(FileText("ZGAME.LOG"), "other half\nmine\n");
}

// A lock never released is waited for a second at most: the line is written anyway.
TEST(LogLineAppend, WritesAnywayAfterItsPatience) {
  TemporaryDirectory directory;
  const int other = HoldTheLogLock();

  EXPECT_EQ(AppendLogLine("ZGAME.LOG", "mine\n"), "");
  close(other);

  EXPECT_EQ(FileText("ZGAME.LOG"), "mine\n");
}

}  // namespace
