#include "host/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/faulty_directory.h"
#include "fakes/full_disk.h"
#include "fakes/run_time_error_of.h"
#include "machine/program_end.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class FileSystemTest : public testing::Test {
 protected:
  void TearDown() override { faults.failAfter(0); }
  // Entered: names resolve as the door's do, in the current directory.
  TemporaryDirectory directory{TemporaryDirectory::Entered::kYes};
  FaultyDirectory faults;
};

// The exact name first, then any spelling, then the upper-case one.
TEST_F(FileSystemTest, NameResolutionOrder) {
  WriteFileBytes("Tickets.Dat", {1});
  WriteFileBytes("TICKETS.DAT", {2});
  WriteFileBytes("userdata.dat", {3});
  EXPECT_EQ(ResolveDosName("Tickets.Dat"), "Tickets.Dat");
  EXPECT_EQ(ResolveDosName("TICKETS.DAT"), "TICKETS.DAT");
  EXPECT_EQ(ResolveDosName("USERDATA.DAT"), "userdata.dat");
  EXPECT_EQ(ResolveDosName("UserData.Dat"), "userdata.dat");
  EXPECT_EQ(ResolveDosName("winners.log"), "WINNERS.LOG");
}

TEST_F(FileSystemTest, ResolvesWithinADirectory) {
  std::filesystem::create_directory("node1");
  WriteFileBytes("node1/dorinfo1.def", {1});
  EXPECT_EQ(ResolveDosName("node1/DORINFO1.DEF"), "node1/dorinfo1.def");
  EXPECT_EQ(ResolveDosName("node1/new.dat"), "node1/NEW.DAT");
  EXPECT_TRUE(IsRegularFile("node1/DORINFO1.DEF"));
}

// Where the kernel has no statx (ENOSYS) or a container's seccomp filter refuses it (EPERM),
// kinds, identities and sizes come from fstatat, and are the same.
TEST_F(FileSystemTest, StatusWithoutStatx) {
  WriteFileBytes("TICKETS.DAT", std::vector<uint8_t>(57 * 3, 1));
  std::filesystem::create_directory("gamedata.dat");
  const auto look = [] {
    DosFile tickets("TICKETS.DAT", DosFile::Mode::kOpenExisting);
    return std::vector<int64_t>{IsRegularFile("tickets.dat"), IsRegularFile("GAMEDATA.DAT"), IsRegularFile("MISSING.DAT"),
                                static_cast<int64_t>(FileIdentity("TICKETS.DAT")),
                                static_cast<int64_t>(tickets.identity()), tickets.size()};
  };
  const std::vector<int64_t> expected = look();
  for (const int refusal : {ENOSYS, EPERM}) {
    SCOPED_TRACE(refusal);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(out[0]);
      struct sock_filter filter[] = {
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_statx, 0, 1),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(refusal) & SECCOMP_RET_DATA)),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      };
      struct sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
      if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) _exit(2);
      struct statx refused {};
      if (syscall(SYS_statx, AT_FDCWD, ".", 0, STATX_INO, &refused) != -1 || errno != refusal) _exit(3);
      try {
        const std::vector<int64_t> got = look();
        const auto size = static_cast<ssize_t>(got.size() * sizeof(int64_t));
        _exit(write(out[1], got.data(), static_cast<std::size_t>(size)) == size ? 0 : 4);
      } catch (...) {
        _exit(5);
      }
    }
    close(out[1]);
    std::vector<int64_t> got(expected.size());
    const auto size = static_cast<ssize_t>(got.size() * sizeof(int64_t));
    EXPECT_EQ(read(out[0], got.data(), static_cast<std::size_t>(size)), size);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
    EXPECT_EQ(got, expected);
  }
}

TEST_F(FileSystemTest, DirectoryIsNotAFile) {
  std::filesystem::create_directory("gamedata.dat");
  EXPECT_FALSE(IsRegularFile("GAMEDATA.DAT"));
  EXPECT_FALSE(IsRegularFile("MISSING.DAT"));
}

TEST_F(FileSystemTest, CreatesUnderUpperCaseName) {
  DosFile file("bankbook.dat", DosFile::Mode::kCreate);
  file.close();
  EXPECT_TRUE(PathExists("BANKBOOK.DAT"));
  EXPECT_FALSE(PathExists("bankbook.dat"));
}

// Create truncates an existing file in the spelling it already has.
TEST_F(FileSystemTest, CreateTruncatesExisting) {
  WriteFileBytes("tickets.dat", {1, 2, 3});
  DosFile file("TICKETS.DAT", DosFile::Mode::kCreate);
  EXPECT_EQ(file.size(), 0);
  file.close();
  EXPECT_FALSE(PathExists("TICKETS.DAT"));
}

TEST_F(FileSystemTest, ReadsAndWritesAtOffsets) {
  WriteFileBytes("DATA.DAT", {1, 2, 3, 4, 5});
  DosFile file("DATA.DAT", DosFile::Mode::kOpenExisting);
  file.writeAt(3, std::vector<uint8_t>{9, 9, 9});
  std::vector<uint8_t> buffer(8, 0xEE);
  EXPECT_EQ(file.readAt(1, buffer), 5u);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 5), (std::vector<uint8_t>{2, 3, 9, 9, 9}));
  EXPECT_EQ(file.readAt(6, buffer), 0u);
  file.sync();
  file.close();
  EXPECT_EQ(ReadFileBytes("DATA.DAT"), (std::vector<uint8_t>{1, 2, 3, 9, 9, 9}));
}

// Append mode writes at the end, and creates the file when it is missing.
TEST_F(FileSystemTest, AppendCreatesAndAppends) {
  {
    DosFile log("LOG.TXT", DosFile::Mode::kAppendText);
    log.writeAt(0, Bytes("one\r\n"));
    log.close();
  }
  DosFile log("log.txt", DosFile::Mode::kAppendText);
  log.writeAt(0, Bytes("two\r\n"));
  log.close();
  EXPECT_EQ(ReadFileBytes("LOG.TXT"), (std::vector<uint8_t>{'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\r', '\n'}));
}

// Rename replaces the target in the spelling it already has.
TEST_F(FileSystemTest, RenameReplacesTheTarget) {
  WriteFileBytes("tickets.dat", {1});
  WriteFileBytes("TEMPDEL!.DAT", {2});
  RenameFile("TEMPDEL!.DAT", "TICKETS.DAT");
  EXPECT_FALSE(PathExists("TEMPDEL!.DAT"));
  EXPECT_FALSE(PathExists("TICKETS.DAT"));
  EXPECT_EQ(ReadFileBytes("tickets.dat"), std::vector<uint8_t>{2});
}

TEST_F(FileSystemTest, EraseInAnySpelling) {
  WriteFileBytes("tickets.dat", {1});
  EraseFile("TICKETS.DAT");
  EXPECT_FALSE(PathExists("tickets.dat"));
  EXPECT_EQ(RunTimeErrorOf([] { EraseFile("TICKETS.DAT"); }).code, dos_error::kFileNotFound);
}

TEST_F(FileSystemTest, OpenFailuresHaveDosNumbers) {
  WriteFileBytes("plain.txt", {1});
  std::filesystem::create_directory("deposit.dat");

  const RunTimeError missing = RunTimeErrorOf([] { DosFile("MISSING.DAT", DosFile::Mode::kOpenExisting); });
  EXPECT_EQ(missing.code, dos_error::kFileNotFound);
  EXPECT_EQ(missing.detail, "MISSING.DAT: No such file or directory");

  const RunTimeError notADirectory = RunTimeErrorOf([] { DosFile("plain.txt/X.DAT", DosFile::Mode::kCreate); });
  EXPECT_EQ(notADirectory.code, dos_error::kPathNotFound);

  const RunTimeError directoryOpened = RunTimeErrorOf([] { DosFile("DEPOSIT.DAT", DosFile::Mode::kOpenExisting); });
  EXPECT_EQ(directoryOpened.code, dos_error::kAccessDenied);
  EXPECT_EQ(directoryOpened.detail, "DEPOSIT.DAT: Is a directory");
}

TEST_F(FileSystemTest, RefusalIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  WriteFileBytes("DEPOSIT.SEC", {1});
  ASSERT_EQ(chmod("DEPOSIT.SEC", 0444), 0);
  EXPECT_EQ(RunTimeErrorOf([] { DosFile("DEPOSIT.SEC", DosFile::Mode::kOpenExisting); }).code, dos_error::kAccessDenied);
}

// Running out of descriptors is too many open files.
TEST_F(FileSystemTest, OutOfDescriptors) {
  WriteFileBytes("A.DAT", {1});
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int code = RunTimeErrorOf([] { DosFile("A.DAT", DosFile::Mode::kOpenExisting); }).code;
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(code, dos_error::kTooManyOpenFiles);
}

TEST_F(FileSystemTest, AFullDiskIsAWriteError) {
  if (!PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  DosFile full("/dev/full", DosFile::Mode::kOpenExisting);
  const RunTimeError error = RunTimeErrorOf([&] { full.writeAt(0, Bytes("x")); });
  EXPECT_EQ(error.code, dos_error::kWriteError);
  EXPECT_EQ(error.detail, "/dev/full: No space left on device");
}

TEST_F(FileSystemTest, AFailedReadIsAReadError) {
  DosFile writeOnly("LOG.TXT", DosFile::Mode::kAppendText);
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(RunTimeErrorOf([&] { writeOnly.readAt(0, buffer); }).code, dos_error::kReadError);
}

// The test hook stops the nth operation without doing it.
TEST_F(FileSystemTest, HookStopsTheNthOperation) {
  DosFile file("A.DAT", DosFile::Mode::kCreate);
  faults.failAfter(2);
  file.writeAt(0, Bytes("ab"));  // the first operation from now goes through
  const RunTimeError error = RunTimeErrorOf([&] { file.writeAt(2, Bytes("cd")); });
  EXPECT_EQ(error.code, dos_error::kWriteError);
  EXPECT_EQ(ReadFileBytes("A.DAT"), (std::vector<uint8_t>{'a', 'b'}));
  file.writeAt(2, Bytes("ef"));  // it fires once
  file.close();
  EXPECT_EQ(ReadFileBytes("A.DAT"), (std::vector<uint8_t>{'a', 'b', 'e', 'f'}));
}

// The test hook counts opens, renames and erases.
TEST_F(FileSystemTest, HookCountsOperations) {
  WriteFileBytes("A.DAT", {1});
  faults.failAfter(1);
  EXPECT_EQ(RunTimeErrorOf([] { RenameFile("A.DAT", "B.DAT"); }).code, dos_error::kWriteError);
  EXPECT_TRUE(PathExists("A.DAT"));
  faults.failAfter(1);
  EXPECT_EQ(RunTimeErrorOf([] { EraseFile("A.DAT"); }).code, dos_error::kWriteError);
  EXPECT_TRUE(PathExists("A.DAT"));
  faults.failAfter(1);
  EXPECT_EQ(RunTimeErrorOf([] { DosFile("NEW.DAT", DosFile::Mode::kCreate); }).code, dos_error::kWriteError);
  EXPECT_FALSE(PathExists("NEW.DAT"));
}

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// A disk that fills up in the middle of an append: the file goes back to the length it had,
// so neither a fragment of the new bytes nor a gap is left; bytes already there before the
// append (a partial record it was to overwrite) keep their place.
TEST_F(FileSystemTest, ShortAppendIsCutBack) {
  struct Case {
    const char* what;
    DosFile::Mode mode;
    std::string before;
    int64_t offset;
    std::string appended;
    rlim_t diskFullAt;
    std::string after;
  };
  const Case cases[] = {
      {"at the end", DosFile::Mode::kOpenExisting, "abcdefg", 7, "0123456789", 12, "abcdefg"},
      {"over a partial record", DosFile::Mode::kOpenExisting, "aaaabbbbcc", 8, "dddd", 11, "aaaabbbbdd"},
      {"in append mode", DosFile::Mode::kAppendText, "one\r\n", 0, "two\r\n", 7, "one\r\n"},
      {"with room to spare", DosFile::Mode::kOpenExisting, "abc", 3, "def", 100, "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("A.DAT", Text(c.before));
    DosFile file("A.DAT", c.mode);
    const bool fits = c.before.size() + c.appended.size() <= c.diskFullAt;
    {
      FullDiskAt disk(c.diskFullAt);
      if (fits) {
        file.append(c.offset, Bytes(c.appended));
      } else {
        const RunTimeError error = RunTimeErrorOf([&] { file.append(c.offset, Bytes(c.appended)); });
        EXPECT_EQ(error.code, dos_error::kWriteError);
        EXPECT_EQ(error.detail, "A.DAT: File too large");
      }
    }
    file.close();
    EXPECT_EQ(ReadFileBytes("A.DAT"), Text(c.after));
  }
}

// The short-write hook picks the nth write that grows a file and lets half of its new bytes
// through; writes in place do not count. A plain write leaves that half behind, an append
// takes it back. The error hook stops an append before it starts.
TEST_F(FileSystemTest, ShortWriteHook) {
  WriteFileBytes("A.DAT", Text("ab"));
  DosFile file("A.DAT", DosFile::Mode::kOpenExisting);
  faults.failAfter(2, FileFault::kShortWrite);
  file.writeAt(0, Bytes("xy"));    // in place
  file.append(2, Bytes("cd"));     // the first growing write
  const RunTimeError error = RunTimeErrorOf([&] { file.writeAt(4, Bytes("efgh")); });
  EXPECT_EQ(error.code, dos_error::kWriteError);
  EXPECT_EQ(error.detail, "A.DAT: No space left on device");
  EXPECT_EQ(ReadFileBytes("A.DAT"), Text("xycdef"));

  faults.failAfter(1, FileFault::kShortWrite);
  EXPECT_EQ(RunTimeErrorOf([&] { file.append(6, Bytes("ghij")); }).detail, "A.DAT: No space left on device");
  EXPECT_EQ(ReadFileBytes("A.DAT"), Text("xycdef"));

  faults.failAfter(1);
  EXPECT_EQ(RunTimeErrorOf([&] { file.append(6, Bytes("ghij")); }).code, dos_error::kWriteError);
  EXPECT_EQ(ReadFileBytes("A.DAT"), Text("xycdef"));
  file.append(6, Bytes("gh"));  // both hooks fire once
  file.close();
  EXPECT_EQ(ReadFileBytes("A.DAT"), Text("xycdefgh"));
}

// A file made with its first record is there whole or not at all: an empty one would pass
// for a file already made.
TEST_F(FileSystemTest, CreatedFileIsWholeOrAbsent) {
  for (const FileFault fault : {FileFault::kError, FileFault::kShortWrite}) {
    SCOPED_TRACE(fault == FileFault::kError ? "error at the write" : "short write");
    faults.failAfter(fault == FileFault::kError ? 2 : 1, fault);
    EXPECT_EQ(RunTimeErrorOf([] { CreateFileHolding("NEW.DAT", Bytes("0123456789")); }).code, dos_error::kWriteError);
    EXPECT_FALSE(PathExists("NEW.DAT"));
  }
  faults.failAfter(0);
  WriteFileBytes("new.dat", Text("old contents"));
  CreateFileHolding("NEW.DAT", Bytes("0123"));
  EXPECT_EQ(ReadFileBytes("new.dat"), Text("0123"));
}

}  // namespace
