// Star ramps, the pulsing glow and the gold rotation, read back from the DAC.
#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

#include "effects/palette_effects.h"
#include "screen/dac.h"
#include "tests/screen/screen_fixture.h"

using namespace effects;
using namespace screen;

namespace {

using PaletteTest = ScreenFixture;

struct RampCase {
  StarHue hue;
  std::array<uint8_t, 3> entry216, entry247, entry248;
};
void PrintTo(const RampCase& c, std::ostream* out) {
  *out << "hue " << static_cast<int>(c.hue);
}

class StarRampTest : public ScreenFixture, public ::testing::WithParamInterface<RampCase> {};

TEST_P(StarRampTest, RampRunsFromBrightToDarkAndEntry248IsBrightAgain) {
  const RampCase c = GetParam();
  const auto before = machine_.dac().table();
  StarRamp(c.hue);
  for (int rgb = 0; rgb < 3; ++rgb) {
    EXPECT_EQ(Dac(216, rgb), c.entry216[rgb]) << rgb;
    EXPECT_EQ(Dac(247, rgb), c.entry247[rgb]) << rgb;
    EXPECT_EQ(Dac(248, rgb), c.entry248[rgb]) << rgb;
  }
  const auto& after = machine_.dac().table();
  for (int i = 0; i < 768; ++i)
    if (i < 216 * 3 || i >= 249 * 3) {
      ASSERT_EQ(after[i], before[i]) << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hues, StarRampTest,
    ::testing::Values(RampCase{StarHue::kCyan, {0, 63, 63}, {0, 1, 1}, {0, 63, 63}},
                      RampCase{StarHue::kMagenta, {63, 0, 27}, {1, 0, 0}, {63, 0, 45}},
                      RampCase{StarHue::kAmber, {63, 50, 0}, {1, 0, 0}, {63, 12, 0}}));

TEST_F(PaletteTest, GlowSwingsBetween14And36WithA44FramePeriod) {
  GlowLevel = 15;
  GlowStep = 1;
  std::vector<int> written;
  for (int frame = 0; frame < 132; ++frame) {
    PulseGlow();
    written.push_back(Dac(200, 0));
    ASSERT_EQ(Dac(200, 1), 0);
    ASSERT_EQ(Dac(200, 2), Dac(200, 0));
  }
  for (int k = 0; k <= 21; ++k) EXPECT_EQ(written[k], 15 + k);          // 15 .. 36
  for (int k = 22; k <= 43; ++k) EXPECT_EQ(written[k], 36 - (k - 21));  // 35 .. 14
  for (size_t k = 44; k < written.size(); ++k) ASSERT_EQ(written[k], written[k - 44]) << k;
  EXPECT_EQ(std::count(written.begin(), written.begin() + 44, 36), 1);
  EXPECT_EQ(std::count(written.begin(), written.begin() + 44, 14), 1);
}

void WriteGold() {
  const uint8_t gold[7][3] = {{60, 60, 40}, {52, 52, 32}, {48, 44, 24}, {40, 36, 16},
                              {36, 28, 8},  {28, 20, 4},  {7, 5, 0}};
  for (int e = 0; e < 7; ++e) {
    SetDacWriteIndex(static_cast<uint8_t>(249 + e));
    for (uint8_t v : gold[e]) WriteDac(v);
  }
}

TEST_F(PaletteTest, RotationMovesShadesDownAndCarriesTheNewLastIntoColour200) {
  WriteGold();
  RotatePalette();
  EXPECT_EQ(Dac(249, 0), 52);
  EXPECT_EQ(Dac(254, 0), 7);
  for (int rgb = 0; rgb < 3; ++rgb) {
    EXPECT_EQ(Dac(255, rgb), (std::array<uint8_t, 3>{60, 60, 40})[rgb]);
    EXPECT_EQ(Dac(200, rgb), Dac(255, rgb));
  }
}

TEST_F(PaletteTest, SevenRotationsBringTheShadesBack) {
  WriteGold();
  const auto before = machine_.dac().table();
  for (int k = 0; k < 7; ++k) RotatePalette();
  const auto& after = machine_.dac().table();
  for (int i = 249 * 3; i < 768; ++i) EXPECT_EQ(after[i], before[i]) << i / 3;
  for (int rgb = 0; rgb < 3; ++rgb) EXPECT_EQ(Dac(200, rgb), Dac(255, rgb));
}

}  // namespace
