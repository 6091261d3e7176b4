// The line output's coupling: a standing level dies away, a tone passes.
#include "platform/audio/ac_coupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace platform {
namespace {

struct Recorder : AudioInput {
  std::vector<int16_t> frames;
  void Push(const int16_t* stereo, size_t count, double) override {
    frames.insert(frames.end(), stereo, stereo + 2 * count);
  }
};

TEST(AcCoupledInput, RemovesAStandingLevelAndKeepsATone) {
  constexpr double kRate = 22222;
  Recorder line;
  AcCoupledInput coupled(&line);
  std::vector<int16_t> block(2 * 22222);
  for (size_t i = 0; i < block.size() / 2; ++i) {
    auto tone =
        static_cast<int16_t>(8192 + 4000 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
    block[2 * i] = tone;      // a tone on a standing level
    block[2 * i + 1] = 8192;  // the level alone
  }
  coupled.Push(block.data(), block.size() / 2, kRate);
  // After half a second the level is gone on both sides and the tone keeps its size.
  int16_t peak = 0;
  for (size_t i = block.size() / 2; i < block.size(); i += 2) {
    peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(line.frames[i])));
    EXPECT_LT(std::abs(line.frames[i + 1]), 40) << i;
  }
  EXPECT_NEAR(peak, 4000, 150);
}

}  // namespace
}  // namespace platform
