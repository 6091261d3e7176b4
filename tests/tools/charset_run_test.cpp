// The charset chooser in the whole program: the walk over the names and the menu drawn in the
// chosen font afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/letters/headless_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Font(int index) {
  std::ifstream in(fs::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx", std::ios::binary);
  std::vector<uint8_t> font(4096);
  in.seekg(4096 * index);
  in.read(reinterpret_cast<char*>(font.data()), 4096);
  return font;
}

// Pixels of the menu title "+ Menu +" (column 35, row 7, colour 215) that disagree with the
// glyphs of font; star pixels may stand where a glyph has no ink.
int TitleMismatches(const std::vector<uint8_t>& dump, const std::vector<uint8_t>& font) {
  const std::string title = "+ Menu +";
  int mismatches = 0;
  for (size_t k = 0; k < title.size(); ++k) {
    const int code = static_cast<uint8_t>(title[k]);
    for (int r = 0; r < 16; ++r) {
      for (int j = 0; j < 8; ++j) {
        const bool ink = (font[16 * code + r] >> (7 - j)) & 1;
        const uint8_t pixel = dump[640 * (16 * 7 + r) + 8 * (35 + k) + j];
        const bool star = pixel >= 216 && pixel <= 248;
        if (ink ? pixel != 215 : (pixel != 0 && !star)) ++mismatches;
      }
    }
  }
  return mismatches;
}

struct WalkCase {
  const char* name;
  std::string keys;  // in the chooser, before Enter
  int font;
};
void PrintTo(const WalkCase& c, std::ostream* out) {
  *out << c.name;
}

class CharsetRun : public HeadlessRun, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(CharsetRun, EnterLoadsTheChosenFontAndTheMenuUsesIt) {
  if (!fs::exists(fs::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx"))
    GTEST_SKIP() << "no Datafile.qbx built";
  const WalkCase& c = GetParam();
  const std::string toCharset =
      "key Down\nkey Down\nkey Down\nkey Down\nwait 5\nkey Enter\nwait 5\n";
  const std::string script =
      toCharset + c.keys + "wait 3\nkey Enter\nwait 10\n" + DumpLine("menu.bin") + kExitFromMenu;
  const RunResult run = Run(script, 3000);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<uint8_t> dump = VideoDump("menu.bin");
  ASSERT_EQ(dump.size(), 393216u);
  EXPECT_EQ(TitleMismatches(dump, Font(c.font)), 0);
  // The fonts differ, so the check tells them apart.
  EXPECT_GT(TitleMismatches(dump, Font(c.font == 4 ? 5 : 4)), 0);
}

std::string Keys(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += "key " + key + "\nwait 1\n";
  return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Walks, CharsetRun,
    ::testing::Values(WalkCase{"EnterAtOnceLoadsAmb", "", 0},
                      WalkCase{"DownFromHighseasGoesToKing", Keys("Down", 10), 10},
                      WalkCase{"UpFromKingGoesBackToHighseas", Keys("Down", 10) + "key Up\n", 9},
                      WalkCase{"RightThenDown", "key Right\nkey Down\n", 11},
                      WalkCase{"DownOnXtcAndEscStay", Keys("Down", 22) + "key Esc\nkey Tab\n", 19},
                      WalkCase{"LeftInLeftColumnStays", "key Left\nkey Down\n", 1}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
