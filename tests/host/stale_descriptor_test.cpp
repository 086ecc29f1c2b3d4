// A descriptor that a network file system calls stale after another host renamed a new
// file over the name (the draw's TICKETS.DAT): the file is opened again by its name and the
// operation done on the file as it is now, never a run-time error, unless a lock is held.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/faulty_directory.h"
#include "fakes/run_time_error_of.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace {

using Bytes = std::vector<uint8_t>;

class StaleDescriptor : public testing::Test {
 protected:
  StaleDescriptor() { WriteFileBytes("TICKETS.DAT", {1, 2, 3}); }
  ~StaleDescriptor() override { faults.failAfter(0); }

  // Another host's draw: the new file renamed over the name, the old one gone.
  static void ReplaceByRename(const Bytes& bytes) {
    WriteFileBytes("TICKETS.NEW", bytes);
    RenameFile("TICKETS.NEW", "TICKETS.DAT");
  }

  TemporaryDirectory directory;
  FaultyDirectory faults;
};

TEST_F(StaleDescriptor, ReadsAndSizeComeFromTheNewFile) {
  DosFile tickets("TICKETS.DAT", DosFile::Mode::kOpenExisting);
  const uint64_t before = tickets.identity();
  ReplaceByRename({7, 8, 9, 10});

  faults.failAfter(1, FileFault::kStale);
  EXPECT_EQ(tickets.size(), 4);
  Bytes read(4);
  faults.failAfter(1, FileFault::kStale);
  EXPECT_EQ(tickets.readAt(0, read), 4u);
  EXPECT_EQ(read, (Bytes{7, 8, 9, 10}));
  EXPECT_NE(tickets.identity(), before);
}

TEST_F(StaleDescriptor, WriteGoesToTheNewFile) {
  DosFile tickets("TICKETS.DAT", DosFile::Mode::kOpenExisting);
  ReplaceByRename({7, 8, 9, 10});

  faults.failAfter(1, FileFault::kStale);
  const uint8_t changed[] = {5};
  tickets.writeAt(1, changed);
  tickets.close();
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), (Bytes{7, 5, 9, 10}));
}

// A file server that keeps calling the file stale: after three reopens the run ends with
// the read error rather than trying for ever.
TEST_F(StaleDescriptor, ThreeReopensAtMost) {
  DosFile tickets("TICKETS.DAT", DosFile::Mode::kOpenExisting);
  for (int reopen = 1; reopen <= 3; ++reopen) {
    faults.failAfter(1, FileFault::kStale);
    EXPECT_EQ(tickets.size(), 3) << "reopen " << reopen;
  }
  faults.failAfter(1, FileFault::kStale);
  EXPECT_EQ(RunTimeErrorOf([&] { tickets.size(); }).code, dos_error::kReadError);
}

// Opened again, the file would no longer hold the lock: the run ends with the read error.
TEST_F(StaleDescriptor, LockedFileIsNotReopened) {
  DosFile tickets("TICKETS.DAT", DosFile::Mode::kOpenExisting);
  ASSERT_TRUE(tickets.tryLockRange(int64_t{1} << 40, 1));
  faults.failAfter(1, FileFault::kStale);
  EXPECT_EQ(RunTimeErrorOf([&] { tickets.size(); }).code, dos_error::kReadError);
}

}  // namespace
