// The GF1's eight-at-a-time voice loop against the chip's own sample formula, forwards and
// backwards, at the top of memory too (where the next byte is the first one).
#include "platform/devices/gf1_voice_mix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t kBytes = 64;  // the memory: a power of two, then the tail the loop reads
constexpr uint32_t kMask = kBytes - 1;

// The interpolated sample with 10 fraction bits, as Gf1::RenderVoice forms it.
int SampleAt(const std::vector<uint8_t>& dram, int64_t at) {
  const auto address = static_cast<uint32_t>(at >> 10);
  const int s0 = static_cast<int8_t>(dram[address & kMask]);
  const int s1 = static_cast<int8_t>(dram[(address + 1) & kMask]);
  return (s0 << 10) + (s1 - s0) * static_cast<int>(at & 1023);
}

TEST(Gf1VoiceMix, EightAtATimeGiveTheChipsOwnSums) {
  if (!Gf1HasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
  std::mt19937 random(32);
  std::vector<uint8_t> dram(kBytes + 4);
  for (uint32_t i = 0; i < kBytes; ++i) dram[i] = static_cast<uint8_t>(random());
  dram[kBytes] = dram[0];  // the wrap-around copy the chip keeps
  const struct {
    int64_t start;  // 10 fraction bits
    int64_t delta;
  } cases[] = {{0, 1024},
               {5 << 10 | 300, 333},
               {(kMask << 10) - 2000, 250},
               {(kMask << 10) + 1000, -130},
               {40 << 10, -1024}};
  for (const auto& c : cases) {
    constexpr size_t kSamples = 16;
    std::vector<float> left(kSamples, 1.5F), right(kSamples, -2.0F);
    std::vector<float> wantLeft = left, wantRight = right;
    const float gl = 0.37F, gr = -0.011F;
    for (size_t k = 0; k < kSamples; ++k) {
      const auto s =
          static_cast<float>(SampleAt(dram, c.start + static_cast<int64_t>(k) * c.delta));
      wantLeft[k] += s * gl;
      wantRight[k] += s * gr;
    }
    int64_t pos = c.start;
    const size_t done = MixVoiceRunAvx2(dram.data(), kMask, pos, c.delta, 0, kSamples, gl, gr,
                                        left.data(), right.data());
    EXPECT_EQ(done, kSamples);
    EXPECT_EQ(pos, c.start + static_cast<int64_t>(kSamples) * c.delta);
    EXPECT_EQ(left, wantLeft) << c.start << " " << c.delta;
    EXPECT_EQ(right, wantRight) << c.start << " " << c.delta;
  }
}

}  // namespace
}  // namespace platform
