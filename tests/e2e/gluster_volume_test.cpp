// The door's files on a GlusterFS volume mounted twice, as two BBS hosts would: a file one
// host makes, while its nodes have it open, shows that host what the other host writes
// into it. Where GlusterFS cannot be started here the test says why and skips.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "e2e/gluster_volume.h"
#include "host/file_system.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string ReadAll(DosFile& file) {
  std::vector<uint8_t> bytes(64);
  bytes.resize(file.readAt(0, bytes));
  return {bytes.begin(), bytes.end()};
}

// One node makes the file (the game lock's open of a missing GAMEDATA.DAT, a purge's new
// TICKETS.DAT, the first line of the log) and, before it lets go of it, another node of
// that host opens it and keeps it open, as a session keeps its record files. The other
// host then writes over what the first one wrote: the kept descriptor and a new open on
// the first host read the other host's bytes.
TEST(TwoHosts, AFileMadeOnOneHostShowsTheOtherHostsWrites) {
  GlusterVolume volume;
  if (!volume.whyNot().empty()) GTEST_SKIP() << "no GlusterFS volume: " << volume.whyNot();
  const std::string here = volume.mounts()[0] + "/";
  const std::string there = volume.mounts()[1] + "/";
  const struct {
    const char* name;
    DosFile::Mode mode;
  } cases[] = {
      {"GAMEDATA.DAT", DosFile::Mode::kOpenOrCreate},
      {"USERDATA.DAT", DosFile::Mode::kCreate},
      {"TEMPDEL!.DAT", DosFile::Mode::kCreateNew},
      {"ZGAME.LOG", DosFile::Mode::kAppendText},
  };
  for (const auto& made : cases) {
    SCOPED_TRACE(made.name);
    DosFile maker(here + made.name, made.mode);
    DosFile kept(here + made.name, DosFile::Mode::kReadOnly);
    maker.append(0, Bytes("first"));
    EXPECT_EQ(ReadAll(kept), "first");
    maker.close();

    DosFile other(there + made.name, DosFile::Mode::kOpenExisting);
    other.writeAt(0, Bytes("later"));
    other.close();

    EXPECT_EQ(ReadAll(kept), "later");
    DosFile opened(here + made.name, DosFile::Mode::kReadOnly);
    EXPECT_EQ(ReadAll(opened), "later");
  }
}

}  // namespace
