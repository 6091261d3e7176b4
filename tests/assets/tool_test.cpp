#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/spawn.h"

namespace {

int RunTool(const std::string& args) {
  const std::string command = std::string(QBX_DATAFILE_TOOL) + " " + args + " >/dev/null 2>&1";
  return testkit::RunShell(command);
}

TEST(DatafileTool, CommandLineOutcomes) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("qbx_tool_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out.qbx").string();
  std::ofstream(dir / "junk.png") << "no picture";
  struct Case {
    std::string args;
    int exit_code;
  };
  const Case cases[] = {
      {"", 2},
      {"frobnicate", 2},
      {"build", 2},
      {"build " + out + " --font 20=/x.psf", 2},
      {"build " + out + " --font x=/x.psf", 2},
      {"build " + out + " --font 3", 2},
      {"build " + out + " --font 3=/nonexistent.psf", 1},
      {"build " + out + " --menu-picture " + (dir / "junk.png").string(), 1},
      {"build " + out + " --colour red", 2},
      {"preview " + out, 2},
      {"build " + out, 0},
      {"preview " + out + " " + (dir / "sheet.png").string(), 0},
      {"extract " + out + " " + (dir / "parts").string(), 0},
      {"build " + (dir / "again.qbx").string() +
           " --font 4=" + (dir / "parts/06-Computer.psf").string() + " --letter-picture " +
           (dir / "parts/menu.png").string(),
       0},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTool(c.args), c.exit_code) << c.args;
  EXPECT_EQ(std::filesystem::file_size(out), 211456u);
  EXPECT_TRUE(std::filesystem::exists(dir / "parts/19-XTC.psf"));
  // The rebuilt file carries the Computer face in slot 4 and the menu picture on the letter screen.
  std::ifstream a(out, std::ios::binary), b(dir / "again.qbx", std::ios::binary);
  std::vector<char> first((std::istreambuf_iterator<char>(a)), {}),
      second((std::istreambuf_iterator<char>(b)), {});
  ASSERT_EQ(second.size(), 211456u);
  EXPECT_TRUE(
      std::equal(first.begin() + 6 * 4096, first.begin() + 7 * 4096, second.begin() + 4 * 4096));
  auto colour = [](const std::vector<char>& file, uint32_t palette, uint32_t pixels, int j) {
    const int index = static_cast<uint8_t>(file[pixels + static_cast<uint32_t>(j)]);
    return std::string(&file[palette + 3u * static_cast<uint32_t>(index)], 3);
  };
  for (int j = 0; j < 64000; ++j) {
    ASSERT_EQ(colour(first, 81920, 82688, j), colour(second, 146688, 147456, j)) << j;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
