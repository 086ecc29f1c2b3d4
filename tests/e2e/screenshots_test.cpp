// The pictures in docs/screens/ are the door's real screens: scripts/screenshots.sh, run on
// this build, gives each screen's bytes exactly as committed and a PNG of 80 by 25 cells
// for each, and the README shows every picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/harness.h"
#include "e2e/tmux_pane.h"

namespace {

const std::filesystem::path kScreens = std::filesystem::path(ZGAME_SOURCE_DIR) / "docs" / "screens";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> Names(const std::filesystem::path& directory, const std::string& extension) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == extension) names.insert(entry.path().stem().string());
  return names;
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The script gives the committed screens, and an 80 by 25 picture of each.
TEST(Screenshots, ScriptGivesTheCommittedScreens) {
  for (const char* tool : {"ansilove", "faketime", "tmux", "iconv"})
    if (Shell(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
  NodeDirectory out;
  const std::string build = std::filesystem::path(ZGAME_BINARY).parent_path().string();
  const RunResult run =
      RunBinary("/bin/bash", out.path(), {std::string(ZGAME_SOURCE_DIR) + "/scripts/screenshots.sh", build, out.path()},
                "", 180000);
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;

  const std::set<std::string> committed = Names(kScreens, ".ans");
  EXPECT_EQ(Names(out.path(), ".ans"), committed) << "a new picture needs its capture in docs/screens/";
  EXPECT_EQ(Names(kScreens, ".png"), committed);
  const std::string readme = ReadFile(std::filesystem::path(ZGAME_SOURCE_DIR) / "README.md");
  for (const std::string& name : committed) {
    EXPECT_EQ(out.read(name + ".ans"), ReadFile(kScreens / (name + ".ans"))) << name << ".ans differs";
    const std::string png = out.read(name + ".png");
    ASSERT_GE(png.size(), 24u) << name << ".png";
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << name << ".png";
    // IHDR: 8 by 16 pixels a cell of the 80x25 font.
    EXPECT_EQ(BigEndian32(png, 16), 80u * 8) << name << ".png width";
    EXPECT_EQ(BigEndian32(png, 20), 25u * 16) << name << ".png height";
    EXPECT_NE(readme.find("docs/screens/" + name + ".png"), std::string::npos) << name << " is not in the README";
  }
}

}  // namespace
