// The menu as the program first shows it, with the built data file on the drive: the header
// picture and its palette exactly as the file holds them, and the menu texts in font 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/integration/program_run.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMenuPalette = 81920, kMenuPicture = 82688, kPictureBytes = 64000;

std::vector<uint8_t> Datafile() {
  std::ifstream in(fs::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixels of the text at (column, row) in colour that disagree with the glyphs of the font at
// fontOffset; star colours may show where a glyph has no ink.
int TextMismatches(const std::vector<uint8_t>& video, const std::vector<uint8_t>& datafile,
                   size_t fontOffset, int column, int row, const std::string& text,
                   uint8_t colour) {
  int mismatches = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const int code = static_cast<uint8_t>(text[k]);
    for (int r = 0; r < 16; ++r) {
      for (int j = 0; j < 8; ++j) {
        const bool ink = (datafile[fontOffset + 16 * code + r] >> (7 - j)) & 1;
        const uint8_t pixel = video[640 * (16 * row + r) + 8 * (column + k) + j];
        const bool star = pixel >= 216 && pixel <= 248;
        if (ink ? pixel != colour : (pixel != 0 && !star)) ++mismatches;
      }
    }
  }
  return mismatches;
}

class MenuScreen : public IntegrationRun {};

TEST_F(MenuScreen, ShowsTheHeaderPictureItsPaletteAndTextsInFontFour) {
  const std::vector<uint8_t> datafile = Datafile();
  ASSERT_EQ(datafile.size(), 211456u);
  const std::string script =
      "wait 3\nkey N\nwait 5\nkey Space\nwait 40\n" + DumpLine("menu.bin") + ExitFromMenu();
  const ProgramRun result = Run(script, {}, 1000);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const MachineDump dump = ReadDump(work_ / "menu.bin");
  ASSERT_EQ(dump.video.size(), 393216u);

  // Stars fly below the header only, so its 100 rows are the picture byte for byte.
  EXPECT_TRUE(std::equal(dump.video.begin(), dump.video.begin() + kPictureBytes,
                         datafile.begin() + kMenuPicture));
  for (size_t k = 0; k < 600; ++k)
    ASSERT_EQ(dump.dac[k], datafile[kMenuPalette + k] & 0x3F) << "DAC byte " << k;

  // The title and the last entry (away from the bar) in colour 215: font 4's glyphs, and not
  // those of its neighbour font 5.
  EXPECT_EQ(TextMismatches(dump.video, datafile, 4 * 4096, 35, 7, "+ Menu +", 215), 0);
  EXPECT_EQ(TextMismatches(dump.video, datafile, 4 * 4096, 34, 18, "Exit program", 215), 0);
  EXPECT_GT(TextMismatches(dump.video, datafile, 5 * 4096, 34, 18, "Exit program", 215), 0);
}

// A drive whose data file is missing or cut short: the program still reaches the menu, runs it
// and leaves through "Exit program" with its banner; with no file the header stays black.
struct DamagedCase {
  const char* name;
  size_t keptBytes;  // of the data file; 0 removes it
};
void PrintTo(const DamagedCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedDatafile : public IntegrationRun, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedDatafile, TheMenuStillRunsAndExits) {
  const DamagedCase& c = GetParam();
  if (c.keptBytes == 0)
    fs::remove(Drive() / "Datafile.qbx");
  else
    fs::resize_file(Drive() / "Datafile.qbx", c.keptBytes);
  const std::string script = "wait 3\nkey N\nwait 5\nkey Space\nwait 20\n" + DumpLine("menu.bin") +
                             MenuDownTo(2) + ExitFromMenu();
  const ProgramRun result = Run(script, {}, 1000);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Thanks for using Quillbox!"), std::string::npos) << result.output;
  const MachineDump dump = ReadDump(work_ / "menu.bin");
  ASSERT_EQ(dump.video.size(), 393216u);
  if (c.keptBytes == 0) {
    EXPECT_TRUE(std::all_of(dump.video.begin(), dump.video.begin() + kPictureBytes,
                            [](uint8_t pixel) { return pixel == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDatafile,
                         ::testing::Values(DamagedCase{"Missing", 0},
                                           DamagedCase{"CutInTheFonts", 10000},
                                           DamagedCase{"CutInThePicture", 100000}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
