// The report of `--check-shared`: what the probe found, line by line, and whether the door
// may run from several hosts on the directory.

#include "session/shared_directory_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A probe with nothing wrong, so that a test can spoil a single fact and know what caused the
// verdict. The default options matter to no case but the NFS ones, which pass their own.
SharedFileProbe Sound(const std::string& fileSystem, const std::string& options = "rw,relatime") {
  SharedFileProbe probe;
  probe.fileSystem = fileSystem;
  probe.mountOptions = options;
  probe.locksExclude = probe.locksHandedOn = probe.deadHolderFreed = probe.renameSeen = true;
  return probe;
}

// The report on a probe whose four facts hold; both full-text tests expect it between the file
// system and the advice.
const std::string kSoundLines =
    "Locks between processes: held, and handed on when let go\n"
    "Lock of a process that ended: freed at once\n"
    "File renamed over another: seen at once by a fresh open, as a new file\n";
const std::string kPasses = "Result: the door's nodes may share this directory.\n";
const std::string kFails = "Result: do not run the door from several hosts (or nodes) on this directory.\n";

TEST(SharedCheck, LocalFileSystemPasses) {
  const SharedCheckReport report = ReportSharedDirectory(Sound("ext4"), "/srv/door");
  EXPECT_EQ(report.exitCode, kSharedCheckPassed);
  EXPECT_EQ(report.text, "Door directory: /srv/door\nFile system: ext4\n" + kSoundLines +
                             "A local file system: the nodes of this host may share it; other hosts cannot.\n" + kPasses);
}

// The verdict rests on the probe alone: the mount and volume settings are advice in the text and
// do not change the exit code.
TEST(SharedCheck, GlusterFsPassesWithItsOptionsNamed) {
  const SharedCheckReport report = ReportSharedDirectory(Sound("fuse.glusterfs"), "/srv/door");
  EXPECT_EQ(report.exitCode, kSharedCheckPassed);
  EXPECT_EQ(report.text,
            "Door directory: /srv/door\nFile system: fuse.glusterfs\n" + kSoundLines +
                "GlusterFS: every host must mount it with attribute-timeout=0, entry-timeout=0,\n"
                "  negative-timeout=0 and direct-io-mode=enable, and the volume needs\n"
                "  performance.write-behind, quick-read, io-cache, read-ahead, stat-prefetch,\n"
                "  open-behind, readdir-ahead and cluster.eager-lock off (see the README);\n"
                "  this check cannot see those settings.\n" +
                kPasses);
}

struct FaultCase {
  const char* name;
  SharedFileProbe probe;
  std::string fault;  // the one fault line the report must hold
};

// Clears the one fact the member pointer selects. The probe comes by value, so the result is a
// changed copy.
SharedFileProbe With(SharedFileProbe probe, bool SharedFileProbe::*fact) {
  probe.*fact = false;
  return probe;
}

class SharedCheckFault : public testing::TestWithParam<FaultCase> {};

// Compares the end of the report only, since the lines before the fault differ from case to case.
// The fault must come directly before the final verdict.
TEST_P(SharedCheckFault, FailsNamingTheFault) {
  const SharedCheckReport report = ReportSharedDirectory(GetParam().probe, "/srv/door");
  EXPECT_EQ(report.exitCode, kSharedCheckFailed);
  const std::string tail = "Fault: " + GetParam().fault + "\n" + kFails;
  // On a report shorter than the tail the subtraction below would wrap around and substr would
  // throw.
  ASSERT_GE(report.text.size(), tail.size()) << report.text;
  EXPECT_EQ(report.text.substr(report.text.size() - tail.size()), tail) << report.text;
}

// The facts stay at their defaults here; the failure text is what the report must pass on, word
// for word.
SharedFileProbe NotRun() {
  SharedFileProbe probe;
  probe.fileSystem = "ext4";
  probe.failure = "cannot create ZGSHARE1.TMP: Permission denied";
  return probe;
}

// The first two cases spoil different facts but share one fault text. The two NFS cases keep every
// fact good and must fail on the file system and mount options alone. Case names become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, SharedCheckFault,
    testing::Values(
        FaultCase{"LocksNotHeld", With(Sound("fuse.sshfs"), &SharedFileProbe::locksExclude),
                  "locks do not hold between processes"},
        FaultCase{"LockNotHandedOn", With(Sound("ext4"), &SharedFileProbe::locksHandedOn),
                  "locks do not hold between processes"},
        FaultCase{"LockOutlivesItsHolder", With(Sound("ext4"), &SharedFileProbe::deadHolderFreed),
                  "a lock outlives the process that held it"},
        FaultCase{"RenameNotSeen", With(Sound("fuse.glusterfs"), &SharedFileProbe::renameSeen),
                  "a fresh open does not find a renamed file"},
        FaultCase{"NfsVersion3", Sound("nfs", "rw,vers=3"),
                  "NFS before version 4: its locks need the separate lock manager; use NFSv4"},
        FaultCase{"NfsWithoutLocks", Sound("nfs4", "rw,vers=4.2,local_lock=all"),
                  "the NFS mount keeps locks on this host only (nolock or local_lock)"},
        FaultCase{"ProbeCouldNotRun", NotRun(), "the probe could not run: cannot create ZGSHARE1.TMP: Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// NFSv4 with its own locks passes, as it should on paper.
TEST(SharedCheck, NfsVersion4WithLocksPasses) {
  // Differs from NfsWithoutLocks just in local_lock=none instead of all, so the value of the
  // option must decide, not its presence.
  EXPECT_EQ(ReportSharedDirectory(Sound("nfs4", "rw,vers=4.2,local_lock=none"), "/srv/door").exitCode,
            kSharedCheckPassed);
}

}  // namespace
