#include "data/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/record_bytes.h"
#include "fakes/run_time_error_of.h"

namespace {

constexpr std::size_t kSize = 4;

std::vector<uint8_t> Records(int count, std::size_t tail = 0) {
  std::vector<uint8_t> bytes;
  for (int r = 0; r < count; ++r) bytes.insert(bytes.end(), kSize, static_cast<uint8_t>('a' + r));
  bytes.insert(bytes.end(), tail, '#');
  return bytes;
}

class RecordFileTest : public testing::Test {
 protected:
  TemporaryDirectory directory;
};

TEST_F(RecordFileTest, MissingIsFileNotFound) {
  const RunTimeError error = RunTimeErrorOf([] { RecordFile::Open("TICKETS.DAT", kSize); });
  EXPECT_EQ(error.code, 2);
  EXPECT_EQ(error.detail, "TICKETS.DAT: No such file or directory");
}

TEST_F(RecordFileTest, UnreadableIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  WriteFileBytes("DEPOSIT.DAT", Records(1));
  ASSERT_EQ(chmod(InTestDirectory("DEPOSIT.DAT").c_str(), 0), 0);
  EXPECT_EQ(RunTimeErrorOf([] { RecordFile::Open("DEPOSIT.DAT", kSize); }).code, 5);
}

TEST_F(RecordFileTest, DirectoryIsAccessDenied) {
  ASSERT_EQ(mkdir(InTestDirectory("DEPOSIT.DAT").c_str(), 0755), 0);
  EXPECT_EQ(RunTimeErrorOf([] { RecordFile::Open("DEPOSIT.DAT", kSize); }).code, 5);
  EXPECT_EQ(RunTimeErrorOf([] { RecordFile::Create("DEPOSIT.DAT", kSize); }).code, 5);
}

TEST_F(RecordFileTest, CountsOnlyWholeRecords) {
  WriteFileBytes("TICKETS.DAT", Records(3, 2));
  RecordFile file = RecordFile::Open("TICKETS.DAT", kSize);
  EXPECT_EQ(file.byteLength(), 14);
  EXPECT_EQ(file.recordCount(), 3);
  file.close();
}

TEST_F(RecordFileTest, AShortReadIsAReadError) {
  WriteFileBytes("TICKETS.DAT", Records(1, 2));
  RecordFile file = RecordFile::Open("TICKETS.DAT", kSize);
  std::vector<uint8_t> record(kSize);
  file.read(record);
  EXPECT_EQ(record, Records(1));
  EXPECT_EQ(file.position(), 1);
  const RunTimeError error = RunTimeErrorOf([&] { file.read(record); });
  EXPECT_EQ(error.code, 100);
  EXPECT_EQ(error.detail.rfind("TICKETS.DAT: ", 0), 0u) << error.detail;
  file.seek(5);
  EXPECT_EQ(RunTimeErrorOf([&] { file.read(record); }).code, 100);
}

TEST_F(RecordFileTest, ReadSomeWholeRecordsOnly) {
  WriteFileBytes("TICKETS.DAT", Records(3, 3));
  RecordFile file = RecordFile::Open("TICKETS.DAT", kSize);
  std::vector<uint8_t> block(2 * kSize + 3, 0);  // room for two and a half records
  ASSERT_EQ(file.readSome(block), 2u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 2 * kSize), Records(2));
  EXPECT_EQ(file.position(), 2);
  ASSERT_EQ(file.readSome(block), 1u);  // the partial tail is left out
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + kSize), std::vector<uint8_t>(kSize, 'c'));
  EXPECT_EQ(file.position(), 3);
  EXPECT_EQ(file.readSome(block), 0u);
}

TEST_F(RecordFileTest, WritesAtRecordPositions) {
  RecordFile file = RecordFile::Create("USERDATA.DAT", kSize);
  file.write(Records(2));
  EXPECT_EQ(file.position(), 2);
  file.writeAt(1, std::vector<uint8_t>(kSize, 'z'));
  file.writeAt(3, std::vector<uint8_t>(kSize, 'y'));  // past the end: the gap reads as zeros
  file.sync();
  file.close();
  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), Cat({Records(1), std::vector<uint8_t>(kSize, 'z'), Zeros(kSize),
                                                std::vector<uint8_t>(kSize, 'y')}));
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
  WriteFileBytes("tempdel!.dat", Records(2));
  RecordFile::Create("TEMPDEL!.DAT", kSize).close();
  EXPECT_EQ(ReadFileBytes("tempdel!.dat"), std::vector<uint8_t>{});
  EXPECT_FALSE(PathExists("TEMPDEL!.DAT"));
}

// An append goes to the boundary after the last whole record, over a partial one there.
TEST_F(RecordFileTest, AppendSaysWhere) {
  WriteFileBytes("TICKETS.DAT", Records(2, 3));
  RecordFile file = RecordFile::Open("TICKETS.DAT", kSize);
  EXPECT_EQ(file.append(std::vector<uint8_t>(2 * kSize, 'z')), 2);
  EXPECT_EQ(file.position(), 4);
  EXPECT_EQ(file.append(std::vector<uint8_t>(kSize, 'y')), 4);
  file.close();
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"),
            Cat({Records(2), std::vector<uint8_t>(2 * kSize, 'z'), std::vector<uint8_t>(kSize, 'y')}));
}

// A file the door only reads opens though it is protected; a write through it is refused.
TEST_F(RecordFileTest, ReadOnlyOpenNeverWrites) {
  WriteFileBytes("DEPOSIT.SEC", Records(2));
  ASSERT_EQ(chmod(InTestDirectory("DEPOSIT.SEC").c_str(), 0444), 0);
  RecordFile file = RecordFile::OpenForReading("DEPOSIT.SEC", kSize);
  std::vector<uint8_t> record(kSize);
  file.seek(1);
  file.read(record);
  EXPECT_EQ(record, std::vector<uint8_t>(kSize, 'b'));
  EXPECT_EQ(RunTimeErrorOf([&] { file.writeAt(0, Records(1)); }).code, 101);
  EXPECT_EQ(RunTimeErrorOf([&] { file.append(Records(1)); }).code, 101);
  file.close();
  EXPECT_EQ(ReadFileBytes("DEPOSIT.SEC"), Records(2));
}

}  // namespace

// --- a file kept open from one sale to the next ----------------------------------------

// Kept files are read and written where Open() would read and write them, whatever became of
// the name since the last call: the same file rewritten, another renamed over it (the
// draw's purge), the name removed, or (when asked) missing and made.
TEST_F(RecordFileTest, KeptFileFollowsItsName) {
  WriteFileBytes("TICKETS.DAT", Records(2));
  RecordFile::Kept("TICKETS.DAT", kSize).append(Records(1));
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({Records(2), Records(1)}));

  WriteFileBytes("TEMPDEL!.DAT", Records(1));
  ASSERT_EQ(rename(InTestDirectory("TEMPDEL!.DAT").c_str(), InTestDirectory("TICKETS.DAT").c_str()), 0);
  EXPECT_EQ(RecordFile::Kept("TICKETS.DAT", kSize).append(Records(2)), 1) << "appended to the old file";
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({Records(1), Records(2)}));

  WriteFileBytes("TICKETS.DAT", Records(3));  // in place: the same file
  std::vector<uint8_t> third(kSize);
  RecordFile& kept = RecordFile::Kept("TICKETS.DAT", kSize);
  kept.seek(2);
  kept.read(third);
  EXPECT_EQ(third, std::vector<uint8_t>(kSize, 'c'));

  ASSERT_EQ(unlink(InTestDirectory("TICKETS.DAT").c_str()), 0);
  EXPECT_EQ(RunTimeErrorOf([] { RecordFile::Kept("TICKETS.DAT", kSize); }).code, 2);
  RecordFile::Kept("TICKETS.DAT", kSize, RecordFile::Missing::kCreate).append(Records(1));
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Records(1));
}

// A name kept in one spelling follows a file restored under another.
TEST_F(RecordFileTest, KeptFileFollowsARespelledName) {
  WriteFileBytes("userdata.dat", Records(1));
  RecordFile::Kept("USERDATA.DAT", kSize).writeAt(0, Records(1));
  ASSERT_EQ(unlink(InTestDirectory("userdata.dat").c_str()), 0);
  WriteFileBytes("UserData.Dat", Records(2));
  RecordFile::Kept("USERDATA.DAT", kSize).writeAt(1, std::vector<uint8_t>(kSize, 'z'));
  EXPECT_EQ(ReadFileBytes("UserData.Dat"), Cat({Records(1), std::vector<uint8_t>(kSize, 'z')}));
}

// Under the game lock a kept file is checked at its first use in the hold only; a rename
// between two holds, or one made late in a hold, is seen in the next.
TEST_F(RecordFileTest, KeptFileCheckedOnceAHold) {
  WriteFileBytes("TICKETS.DAT", Records(1));
  RecordFile::KeepChecksFor(true);
  RecordFile::Kept("TICKETS.DAT", kSize).append(Records(1));
  RecordFile::KeepChecksFor(false);
  WriteFileBytes("TEMPDEL!.DAT", Records(2));
  ASSERT_EQ(rename(InTestDirectory("TEMPDEL!.DAT").c_str(), InTestDirectory("TICKETS.DAT").c_str()), 0);
  RecordFile::KeepChecksFor(true);
  EXPECT_EQ(RecordFile::Kept("TICKETS.DAT", kSize).append(Records(1)), 2);
  WriteFileBytes("TEMPDEL!.DAT", Records(3));
  ASSERT_EQ(rename(InTestDirectory("TEMPDEL!.DAT").c_str(), InTestDirectory("TICKETS.DAT").c_str()), 0);
  RecordFile::KeepChecksFor(false);
  EXPECT_EQ(RecordFile::Kept("TICKETS.DAT", kSize).append(Records(1)), 3);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({Records(3), Records(1)}));
}

// Under the lock a kept file gives the bytes it last read at a place again until this run
// writes through any record file; a new hold, or a read outside one, reads the file.
TEST_F(RecordFileTest, KeptFileRemembersItsLastReadInAHold) {
  WriteFileBytes("DEPOSIT.DAT", Records(2));
  const auto firstRecord = [] {
    std::vector<uint8_t> bytes(kSize);
    RecordFile::Kept("DEPOSIT.DAT", kSize).readBytesAt(0, bytes);
    return bytes;
  };
  const std::vector<uint8_t> a(kSize, 'a');
  const std::vector<uint8_t> z(kSize, 'z');
  const std::vector<uint8_t> y(kSize, 'y');
  RecordFile::KeepChecksFor(true);
  EXPECT_EQ(firstRecord(), a);
  WriteFileBytes("DEPOSIT.DAT", Cat({z, Records(1)}));  // in place, by a program of no lock
  EXPECT_EQ(firstRecord(), a) << "read again from memory";
  RecordFile other = RecordFile::Open("DEPOSIT.DAT", kSize);
  other.writeAt(1, y);
  EXPECT_EQ(firstRecord(), z) << "a write through another record file ends the memory";
  RecordFile::KeepChecksFor(false);
  WriteFileBytes("DEPOSIT.DAT", Cat({y, Records(1)}));
  EXPECT_EQ(firstRecord(), y) << "outside a hold";
  RecordFile::KeepChecksFor(true);
  WriteFileBytes("DEPOSIT.DAT", Cat({a, Records(1)}));
  EXPECT_EQ(firstRecord(), a) << "in the next hold";
  RecordFile::KeepChecksFor(false);
}

// The kept files are checked just before the lock is taken, all but the ticket file, which
// the purge may rename over while this run waits: it is checked in the hold.
TEST_F(RecordFileTest, KeptFilesCheckedBeforeTheHoldButTheTicketFile) {
  WriteFileBytes("TICKETS.DAT", Records(1));
  WriteFileBytes("USERDATA.DAT", Records(1));
  RecordFile::Kept("TICKETS.DAT", kSize);
  RecordFile::Kept("USERDATA.DAT", kSize);
  const auto replace = [](const char* name, int records) {
    WriteFileBytes("TEMPDEL!.DAT", Records(records));
    ASSERT_EQ(rename(InTestDirectory("TEMPDEL!.DAT").c_str(), InTestDirectory(name).c_str()), 0);
  };
  replace("USERDATA.DAT", 2);  // a sysop's restore, seen by the check before the lock
  RecordFile::CheckKeptBeforeHold("TICKETS.DAT");
  replace("TICKETS.DAT", 3);  // the purge, while this run waits for the lock
  RecordFile::KeepChecksFor(true);
  EXPECT_EQ(RecordFile::Kept("USERDATA.DAT", kSize).recordCount(), 2);
  EXPECT_EQ(RecordFile::Kept("TICKETS.DAT", kSize).append(Records(1)), 3);
  RecordFile::KeepChecksFor(false);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({Records(3), Records(1)}));
}

// Under the lock a kept file's length, once looked at (the check of its name gives it), is
// moved on by this run's writes through it and looked at again after a write through a file
// not kept; a new hold looks again.
TEST_F(RecordFileTest, KeptFileKnowsItsLengthInAHold) {
  WriteFileBytes("TICKETS.DAT", Records(2));
  WriteFileBytes("USERDATA.DAT", Records(1));
  RecordFile::KeepChecksFor(true);
  RecordFile& tickets = RecordFile::Kept("TICKETS.DAT", kSize);
  EXPECT_EQ(tickets.recordCount(), 2);
  WriteFileBytes("TICKETS.DAT", Records(4));  // by a program of no lock
  EXPECT_EQ(tickets.recordCount(), 2) << "known from the check";
  EXPECT_EQ(tickets.append(Records(1)), 2);
  RecordFile::Kept("USERDATA.DAT", kSize).writeAt(1, Records(1));
  EXPECT_EQ(tickets.recordCount(), 3) << "moved on by the append, not by another kept file's write";
  tickets.writeBytesAt(4 * static_cast<int64_t>(kSize), Records(1));
  EXPECT_EQ(tickets.recordCount(), 5) << "a write past the end";
  RecordFile::Open("TICKETS.DAT", kSize).writeAt(6, Records(1));
  EXPECT_EQ(tickets.recordCount(), 7) << "looked at again after a file not kept wrote";
  RecordFile::KeepChecksFor(false);
  WriteFileBytes("TICKETS.DAT", Records(1));
  EXPECT_EQ(tickets.recordCount(), 1) << "outside a hold";
  RecordFile::KeepChecksFor(true);
  EXPECT_EQ(RecordFile::Kept("TICKETS.DAT", kSize).append(Records(1)), 1) << "the next hold";
  RecordFile::KeepChecksFor(false);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Cat({Records(1), Records(1)}));
}
