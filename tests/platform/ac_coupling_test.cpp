// The line output's coupling: a standing level dies away, a tone passes, and neither a reset to
// the DAC's midpoint nor a start from rest at a level of the card's own makes a step.
#include "platform/audio/ac_coupling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform {
namespace {

constexpr double kRate = 22222;

// Frames of a tone of the given peak on a standing level, from frame `from` on.
std::vector<int16_t> Tone(size_t frames, double level, double peak, size_t from = 0) {
  std::vector<int16_t> block(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(from + i) / kRate;
    block[2 * i] = static_cast<int16_t>(level + peak * std::sin(2 * std::numbers::pi * 440 * t));
    block[2 * i + 1] = static_cast<int16_t>(level);
  }
  return block;
}

struct Output {
  std::vector<float> left, right;
  void Take(AcCoupling& coupling, const std::vector<int16_t>& frames, float gain = 1.0F) {
    const size_t at = left.size();
    left.resize(at + frames.size() / 2);
    right.resize(at + frames.size() / 2);
    coupling.Process(frames.data(), frames.size() / 2, kRate, gain, left.data() + at,
                     right.data() + at);
  }
  float Peak(size_t from, size_t to) const {
    float peak = 0;
    for (size_t i = from; i < to && i < left.size(); ++i)
      peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
  }
};

TEST(AcCoupling, RemovesAStandingLevelAndKeepsATone) {
  AcCoupling coupling;
  Output out;
  out.Take(coupling, Tone(22222, 0, 0));  // the card at rest first, as after its reset
  out.Take(coupling, Tone(22222, 8192, 4000));
  out.Take(coupling, Tone(22222, -8192, 4000), 0.5F);  // the level moves while it plays
  // Half a second after each change the level is gone and the tone keeps its size.
  EXPECT_NEAR(out.Peak(22222 + 11111, 2 * 22222), 4000, 150);
  EXPECT_NEAR(out.Peak(2 * 22222 + 11111, 3 * 22222), 2000, 75);
  for (size_t i = 22222 + 11111; i < 2 * 22222; ++i) ASSERT_LT(std::fabs(out.right[i]), 40) << i;
  for (size_t i = 2 * 22222 + 11111; i < out.right.size(); ++i)
    ASSERT_LT(std::fabs(out.right[i]), 20) << i;
}

TEST(AcCoupling, StepsOfTheRestingLevelStayBelowTheSound) {
  struct Case {
    const char* name;
    double restLevel;  // before the sound, as the DAC rests
    double level;      // the card's own level while it plays
  };
  const Case cases[] = {
      {"8-bit idle byte far below the midpoint", 0, -24576},
      {"8-bit idle byte above the midpoint", 0, 8192},
      {"a rest of its own", -12000, 20000},
  };
  for (const Case& c : cases) {
    AcCoupling coupling;
    Output out;
    out.Take(coupling, Tone(2222, c.restLevel, 0));
    // The start, then a second of sound in pieces of the size a card hands over.
    for (size_t at = 0; at < 22222; at += 222) out.Take(coupling, Tone(222, c.level, 3000, at));
    const size_t start = 2222;
    EXPECT_LT(out.Peak(start, start + 4444), 3000 * 1.1) << c.name << ": the start steps";
    EXPECT_GT(out.Peak(start + 4444, start + 8888), 3000 * 0.9) << c.name;
    // A reset: the DAC back at its midpoint, then at rest there.
    const float before = out.Peak(out.left.size() - 100, out.left.size());
    coupling.Restart();
    const size_t reset = out.left.size();
    out.Take(coupling, Tone(22222, 0, 0));
    EXPECT_LE(out.Peak(reset, reset + 222), before * 1.01F) << c.name << ": the reset steps";
    EXPECT_EQ(out.Peak(reset + 444, reset + 22222), 0.0F) << c.name << ": the rest is not silent";
  }
}

TEST(AcCoupling, AStartRightAfterAResetFadesInUnderTheTail) {
  AcCoupling coupling;
  Output out;
  out.Take(coupling, Tone(100, 0, 0));
  out.Take(coupling, Tone(22222, 8000, 3000));
  coupling.Restart();
  const size_t reset = out.left.size();
  out.Take(coupling, Tone(10, 0, 0));
  out.Take(coupling, Tone(22222, -20000, 3000));
  EXPECT_LT(out.Peak(reset, reset + 4444), 3000 * 1.2);
}

TEST(AcCoupling, AHeldLevelComesToRestAndTheNextSoundStartsAfresh) {
  // A card that stops and holds its last byte: the level settles on it, exactly silent, and the
  // sound after it, at a level of its own, comes in without a step.
  AcCoupling coupling;
  Output out;
  out.Take(coupling, Tone(10, 0, 0));
  out.Take(coupling, Tone(22222, 8000, 3000));
  for (int i = 0; i < 10; ++i) out.Take(coupling, Tone(2222, 9000, 0));
  EXPECT_EQ(out.Peak(out.left.size() - 2222, out.left.size()), 0.0F);
  const size_t start = out.left.size();
  out.Take(coupling, Tone(22222, -12000, 3000));
  EXPECT_LT(out.Peak(start, start + 4444), 3000 * 1.1);
}

}  // namespace
}  // namespace platform
