// `zgame --dir DIR --check-shared` on a directory of this machine: the probes run in the
// door directory, pass there, and leave nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/harness.h"

namespace {

TEST(CheckShared, LocalDirectoryPassesAndIsLeftAsItWas) {
  NodeDirectory door;
  NodeDirectory elsewhere;
  door.write("TICKETS.DAT", "kept");
  const RunResult run = RunZgame(elsewhere.path(), {"--dir", door.path(), "--check-shared"}, "", 10000);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  const std::string real = std::filesystem::canonical(door.path()).string();
  EXPECT_EQ(run.output.rfind("Door directory: " + real + "\nFile system: ", 0), 0u) << run.output;
  for (const char* line : {"Locks between processes: held, and handed on when let go\n",
                           "Lock of a process that ended: freed at once\n",
                           "File renamed over another: seen at once by a fresh open, as a new file\n",
                           "Result: the door's nodes may share this directory.\n"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
  EXPECT_EQ(run.errors, "");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(door.path())) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);  // TICKETS.DAT alone: no scratch file, no ZGAME.LOG
  EXPECT_EQ(door.read("TICKETS.DAT"), "kept");
}

// A door directory that is not there is the run-time error of any other run.
TEST(CheckShared, MissingDirectoryIsPathNotFound) {
  NodeDirectory elsewhere;
  const RunResult run = RunZgame(elsewhere.path(), {"--dir", elsewhere.file("none"), "--check-shared"}, "", 10000);
  EXPECT_EQ(run.exitCode, 3) << run.output << run.errors;
}

}  // namespace
