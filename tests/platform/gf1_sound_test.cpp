// What the GF1 sounds like: pitch and loops, voices that end, ramps, pan and the output switches.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/platform/gf1_test_support.h"

namespace platform {
namespace {

using gf1test::Card;
using gf1test::kBase;

constexpr uint32_t kWave = 0x2000;
constexpr int kWaveLength = 32;
constexpr double kAmplitude = 100.0;

// One period of a sine at kWave, with its first byte once more after it so the loop is seamless.
void LoadSine(Card& card) {
  for (int i = 0; i <= kWaveLength; ++i) {
    const double s =
        kAmplitude * std::sin(2.0 * std::numbers::pi * (i % kWaveLength) / kWaveLength);
    card.Poke(kWave + i, static_cast<uint8_t>(static_cast<int8_t>(std::lround(s))));
  }
}

class Gf1LoopPitch : public ::testing::TestWithParam<uint16_t> {};

// A looping sine at frequency value f advances f / 1024 bytes per output sample: output sample k
// is the wave at phase k * f / 1024, loop after loop, so pitch and seam both show in one check.
TEST_P(Gf1LoopPitch, LoopingVoiceKeepsPitchAndPhaseAcrossLoops) {
  const uint16_t frequency = GetParam();
  Card card;
  card.Start();
  LoadSine(card);
  card.Play(0, kWave, kWave + kWaveLength, frequency, 0x08);
  const size_t samples = 30870;  // one second
  card.chip.RenderSamples(samples);
  ASSERT_EQ(card.out.frames(), samples);
  const double full = kAmplitude * 256.0;
  double worst = 0.0;
  for (size_t k = 0; k < samples; ++k) {
    const double phase = static_cast<double>(k) * frequency / 1024.0;
    const double ideal = full * std::sin(2.0 * std::numbers::pi * phase / kWaveLength);
    worst = std::max(worst, std::abs(card.out.left(k) - ideal));
    ASSERT_EQ(card.out.right(k), 0);  // pan 0: all left
  }
  // Linear interpolation of a 32-point sine and 8-bit rounding stay within about 1 %.
  EXPECT_LT(worst, full * 0.015);
  // Still looping, never stopped.
  EXPECT_EQ(card.chip.voice(0).control & 0x01, 0);
}

// 138 and 552 are the player's values for periods 856 and 214; 3000 steps almost 3 bytes.
INSTANTIATE_TEST_SUITE_P(Frequencies, Gf1LoopPitch, ::testing::Values(138, 552, 1024, 1045, 3000));

TEST(Gf1Sound, OnceVoiceStopsAtItsEnd) {
  Card card;
  card.Start();
  for (uint32_t a = 0; a < 100; ++a) card.Poke(0x500 + a, 50);
  card.Play(1, 0x500, 0x500 + 100, 1024, 0x00);
  card.chip.RenderSamples(150);
  for (size_t k = 0; k < 100; ++k) ASSERT_EQ(card.out.left(k), 50 * 256) << k;
  for (size_t k = 100; k < 150; ++k) ASSERT_EQ(card.out.left(k), 0) << k;
  card.Select(1);
  EXPECT_EQ(card.Get8(0x80) & 0x01, 0x01);  // stopped
  EXPECT_EQ(card.PositionRead(), 0x500U + 100U);
}

struct WrapCase {
  const char* name;
  uint8_t mode;
  uint16_t frequency;
  uint32_t startPosition;
  int samples;
  uint32_t expectedPosition;  // in 1/512 bytes (the registers' resolution)
  bool backwards;
  bool stopped;
};
void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << c.name;
}

class Gf1Wrap : public ::testing::TestWithParam<WrapCase> {};

// Loop [0x100, 0x110): where the voice stands after a number of samples in each mode.
TEST_P(Gf1Wrap, VoiceTurnsAtItsBounds) {
  const WrapCase c = GetParam();
  Card card;
  card.Start();
  card.Play(0, 0x100, 0x110, c.frequency, 0x03);
  card.SetAddress(0x0A, c.startPosition);
  card.Set8(0x00, c.mode);
  card.chip.RenderSamples(static_cast<size_t>(c.samples));
  const Gf1Voice& v = card.chip.voice(0);
  EXPECT_EQ(v.position >> 1, c.expectedPosition);
  EXPECT_EQ((v.control & 0x40) != 0, c.backwards);
  EXPECT_EQ((v.control & 0x01) != 0, c.stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Gf1Wrap,
    ::testing::Values(
        // 1.5 bytes a sample from 0x100: 11 samples reach 0x110.8, half a byte past the end,
        // which the loop keeps: 0x100.8.
        WrapCase{"LoopKeepsOvershoot", 0x08, 1536, 0x100, 11, (0x100 << 9) + 256, false, false},
        WrapCase{"OnceStopsAtEnd", 0x00, 1536, 0x100, 11, 0x110 << 9, false, true},
        // Bidirectional: half a byte past the end turns back to half a byte before it.
        WrapCase{"PingPongTurnsBack", 0x18, 1536, 0x100, 11, (0x10F << 9) + 256, true, false},
        // Backwards from 0x108 at one byte a sample: 0x100 is reached after 8 samples and the
        // loop goes on from the end: 2 samples later 0x10E.
        WrapCase{"BackwardsLoopWrapsToEnd", 0x48, 1024, 0x108, 10, 0x10E << 9, true, false},
        WrapCase{"BackwardsOnceStopsAtStart", 0x40, 1024, 0x108, 10, 0x100 << 9, true, true},
        WrapCase{"PingPongTurnsAtStart", 0x58, 1024, 0x108, 10, 0x102 << 9, false, false},
        // A step longer than the loop still lands inside it (40 bytes past 0x110: 0x108).
        WrapCase{"StepLongerThanLoop", 0x08, 40 * 1024, 0x100, 1, 0x108 << 9, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

// A loop whose end does not lie after its start has no room: the voice stands at its start
// (no hang, no read outside the memory).
TEST(Gf1Sound, EmptyLoopStandsStill) {
  Card card;
  card.Start();
  card.Play(0, 0x200, 0x200, 1024, 0x08);
  card.chip.RenderSamples(100);
  EXPECT_EQ(card.chip.voice(0).position >> 1, 0x200U << 9);
  card.Play(1, 0xFFFF0, 0x10, 1024, 0x08);  // end below start
  card.chip.RenderSamples(100);
  EXPECT_EQ(card.chip.voice(1).position >> 10, 0xFFFF0U);
}

struct RampCase {
  const char* name;
  uint8_t rate;
  uint16_t from;  // 16-bit volume form
  uint16_t low;   // written as words, as the player does
  uint16_t high;
  uint8_t direction;  // 00h up, 40h down
  int samples;        // until the bound is reached
  uint16_t endVolume;
};
void PrintTo(const RampCase& c, std::ostream* out) {
  *out << c.name;
}

class Gf1Ramp : public ::testing::TestWithParam<RampCase> {};

TEST_P(Gf1Ramp, RampStopsAtItsBoundAfterTheExpectedSamples) {
  const RampCase c = GetParam();
  Card card;
  card.Start();
  card.Select(0);
  card.Set8(0x06, c.rate);
  card.Set16(0x09, c.from);
  card.Set16(0x07, c.low);
  card.Set16(0x08, c.high);
  card.Set8(0x0D, c.direction);
  card.chip.RenderSamples(static_cast<size_t>(c.samples - 1));
  EXPECT_EQ(card.Get8(0x8D) & 0x01, 0) << "ended early";
  card.chip.RenderSamples(1);
  EXPECT_EQ(card.Get8(0x8D) & 0x01, 0x01) << "still ramping";
  EXPECT_EQ(card.Get16(0x89), c.endVolume);
  card.chip.RenderSamples(1000);
  EXPECT_EQ(card.Get16(0x89), c.endVolume);
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, Gf1Ramp,
    ::testing::Values(
        // Silence (4E2h) to the player's full volume, whose bound keeps DFh: (DF0h - 4E2h) / 63
        // = 36.8, so the 37th step reaches it.
        RampCase{"SilenceToFullAtRate3F", 0x3F, 0x4E20, 0x4E20, 0xDF80, 0x00, 37, 0xDF00},
        RampCase{"FullToSilenceAtRate3F", 0x3F, 0xDF80, 0x4E20, 0xDF80, 0x40, 37, 0x4E00},
        // Rate 7Fh: the same steps every 8 samples.
        RampCase{"EveryEighthSample", 0x7F, 0x4E20, 0x4E20, 0xDF80, 0x00, 37 * 8, 0xDF00},
        // Rate C1h: one step every 512 samples, 16 steps from 800h to 810h.
        RampCase{"EveryFiveHundredTwelfth", 0xC1, 0x8000, 0x8000, 0x8100, 0x00, 16 * 512, 0x8100}),
    [](const auto& param) { return std::string(param.param.name); });

// Each pan position gives constant power: left² + right² is the full level.
TEST(Gf1Sound, PanPositionsShareConstantPower) {
  struct {
    uint8_t pan;
    double left;
    double right;
  } const cases[] = {
      {0, 1.0, 0.0},
      {7, std::cos(7 * std::numbers::pi / 30), std::sin(7 * std::numbers::pi / 30)},
      {15, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    Card card;
    card.Start();
    for (uint32_t a = 0; a < 16; ++a) card.Poke(a, 64);
    card.Play(0, 0, 16, 1024, 0x08, c.pan);
    card.chip.RenderSamples(4);
    const double full = 64 * 256;
    EXPECT_NEAR(card.out.left(2), full * c.left, 1.0) << int{c.pan};
    EXPECT_NEAR(card.out.right(2), full * c.right, 1.0) << int{c.pan};
    const double power = std::pow(card.out.left(2), 2) + std::pow(card.out.right(2), 2);
    EXPECT_NEAR(power / (full * full), 1.0, 1e-3);
  }
  // Position 7 leans a little to the left, 8 a little to the right.
  Card card;
  card.Start();
  for (uint32_t a = 0; a < 16; ++a) card.Poke(a, 64);
  card.Play(0, 0, 16, 1024, 0x08, 8);
  card.chip.RenderSamples(4);
  EXPECT_LT(card.out.left(2), card.out.right(2));
}

// The volume is logarithmic: 256 steps lower halve the level.
TEST(Gf1Sound, VolumeHalvesEvery256Steps) {
  Card card;
  card.Start();
  for (uint32_t a = 0; a < 16; ++a) card.Poke(a, 100);
  card.Play(0, 0, 16, 1024, 0x08);
  card.Select(0);
  const uint16_t volumes[] = {0xFFF0, 0xEFF0, 0xDFF0, 0x7FF0};
  const double expected[] = {25600, 12800, 6400, 25600.0 / 256};
  for (int i = 0; i < 4; ++i) {
    card.Set16(0x09, volumes[i]);
    card.out.Clear();
    card.chip.RenderSamples(2);
    EXPECT_NEAR(card.out.left(1), expected[i], expected[i] * 0.002 + 0.5) << i;
  }
  card.Set16(0x09, 0x0000);
  card.out.Clear();
  card.chip.RenderSamples(2);
  EXPECT_EQ(card.out.left(1), 0);
}

// The chip is silent while held in reset (its voices stand still), while its converter is off or
// while line out is off (its voices go on).
TEST(Gf1Sound, SilentInResetWithConverterOffOrLineOutOff) {
  struct {
    const char* name;
    uint8_t reset;
    uint8_t mix;
    bool sound;
    bool moves;
  } const cases[] = {
      {"running", 0x03, 0x00, true, true},         {"line in off", 0x03, 0x01, true, true},
      {"held in reset", 0x00, 0x00, false, false}, {"converter off", 0x01, 0x00, false, true},
      {"line out off", 0x03, 0x02, false, true},
  };
  for (const auto& c : cases) {
    Card card;
    card.Start();
    for (uint32_t a = 0; a < 0x100; ++a) card.Poke(a, 90);
    card.Play(0, 0, 0x100, 1024, 0x08);
    card.Set8(0x4C, c.reset);
    card.chip.Write8(kBase, c.mix);
    card.chip.RenderSamples(50);
    bool any = false;
    for (size_t k = 0; k < 50; ++k) any |= card.out.left(k) != 0 || card.out.right(k) != 0;
    EXPECT_EQ(any, c.sound) << c.name;
    EXPECT_EQ(card.chip.audible(), c.sound) << c.name;
    card.Select(0);
    EXPECT_EQ(card.PositionRead() != 0, c.moves) << c.name;
  }
}

// Only the active voices sound; voices beyond the count keep their registers.
TEST(Gf1Sound, OnlyActiveVoicesPlayAndTheyAdd) {
  Card card;
  card.Start();  // 20 voices
  for (uint32_t a = 0; a < 16; ++a) card.Poke(a, 40);
  card.Play(0, 0, 16, 1024, 0x08);
  card.Play(19, 0, 16, 1024, 0x08);
  card.Play(25, 0, 16, 1024, 0x08);
  card.chip.RenderSamples(4);
  EXPECT_EQ(card.out.left(2), 2 * 40 * 256);
  EXPECT_EQ(card.chip.voice(25).position >> 10, 0U);
  // Many loud voices saturate instead of wrapping around.
  for (uint8_t v = 1; v < 19; ++v) card.Play(v, 0, 16, 1024, 0x08);
  card.out.Clear();
  card.chip.RenderSamples(4);
  EXPECT_EQ(card.out.left(2), 32767);
}

}  // namespace
}  // namespace platform
