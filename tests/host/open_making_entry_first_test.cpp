// Making a file's entry before opening it changes nothing that open(2) itself would have
// done: each case runs once through open(2) and once through the two steps, in two
// directories set up alike, and both must end the same way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "fakes/fake_platform.h"
#include "host/file_system.h"
#include "host/host_directory.h"

namespace {

namespace fs = std::filesystem;

enum class Before { kMissing, kHolding, kLinkToNowhere, kLinkToFile, kNoDirectory };

struct OpenCase {
  const char* name;
  int flags;
  Before before;
};
void PrintTo(const OpenCase& test, std::ostream* out) { *out << test.name; }

// How a run ended: the open's error (0 when it opened) and every entry left, with what
// it is and holds.
struct Outcome {
  int error = 0;
  std::map<std::string, std::string> entries;
  bool operator==(const Outcome&) const = default;
};

void Prepare(const fs::path& dir, Before before) {
  fs::create_directory(dir);
  const auto hold = [](const fs::path& path) { std::ofstream(path) << "old bytes"; };
  switch (before) {
    case Before::kMissing:
    case Before::kNoDirectory:
      break;
    case Before::kHolding:
      hold(dir / "F.DAT");
      break;
    case Before::kLinkToNowhere:
      fs::create_symlink("TARGET.DAT", dir / "F.DAT");
      break;
    case Before::kLinkToFile:
      hold(dir / "TARGET.DAT");
      fs::create_symlink("TARGET.DAT", dir / "F.DAT");
      break;
  }
}

Outcome OpenIn(const fs::path& dir, const OpenCase& test, bool twoSteps) {
  Prepare(dir, test.before);
  const std::string path = (test.before == Before::kNoDirectory ? dir / "NONE" / "F.DAT" : dir / "F.DAT").string();
  const int fd = twoSteps ? OpenMakingEntryFirst(path, test.flags) : open(path.c_str(), test.flags | O_CLOEXEC, 0666);
  Outcome outcome;
  outcome.error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // The descriptor is open as asked: it writes where its flags say.
    const char more[] = "+";
    if ((test.flags & O_ACCMODE) != O_RDONLY) {
      EXPECT_EQ(pwrite(fd, more, 1, 0), 1) << std::strerror(errno);
    }
    close(fd);
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::file_status status = fs::symlink_status(entry.path());
    std::string what = fs::is_symlink(status) ? "link " + fs::read_symlink(entry.path()).string()
                                              : "file " + std::to_string(static_cast<int>(status.permissions())) + " ";
    if (fs::is_regular_file(status)) {
      std::ifstream in(entry.path());
      what += std::string(std::istreambuf_iterator<char>(in), {});
    }
    outcome.entries[entry.path().filename().string()] = what;
  }
  return outcome;
}

class OpenMakingEntryFirstTest : public testing::TestWithParam<OpenCase> {
 protected:
  TemporaryDirectory directory;
};

TEST_P(OpenMakingEntryFirstTest, EndsAsOpenWould) {
  const mode_t umaskBefore = umask(027);  // the new file's mode must come out of the umask too
  const Outcome byOpen = OpenIn(fs::path(directory.path()) / "open", GetParam(), false);
  const Outcome byTwoSteps = OpenIn(fs::path(directory.path()) / "two", GetParam(), true);
  umask(umaskBefore);
  EXPECT_EQ(byTwoSteps.error, byOpen.error) << std::strerror(byTwoSteps.error) << " / " << std::strerror(byOpen.error);
  EXPECT_EQ(byTwoSteps.entries, byOpen.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenMakingEntryFirstTest,
    testing::Values(OpenCase{"CreatesAMissingFile", O_RDWR | O_CREAT, Before::kMissing},
                    OpenCase{"KeepsAnExistingFile", O_RDWR | O_CREAT, Before::kHolding},
                    OpenCase{"TruncatesWhenAsked", O_RDWR | O_CREAT | O_TRUNC, Before::kHolding},
                    OpenCase{"AppendsToAMissingFile", O_WRONLY | O_CREAT | O_APPEND, Before::kMissing},
                    OpenCase{"ExclusiveFindsOneThere", O_RDWR | O_CREAT | O_EXCL, Before::kHolding},
                    OpenCase{"ExclusiveNeverFollowsALink", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                             Before::kLinkToNowhere},
                    OpenCase{"CreatesWhereALinkPoints", O_RDWR | O_CREAT, Before::kLinkToNowhere},
                    OpenCase{"OpensThroughALink", O_RDWR | O_CREAT, Before::kLinkToFile},
                    OpenCase{"NoDirectory", O_RDWR | O_CREAT, Before::kNoDirectory},
                    OpenCase{"WithoutCreateAMissingFileStaysMissing", O_RDWR, Before::kMissing}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

}  // namespace
