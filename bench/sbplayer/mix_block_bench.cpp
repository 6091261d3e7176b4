// MixBlock over a full block (4,000 samples) of 4 and 8 looping channels. The counter
// "per_channel_sample" is the time for one channel's sample (budget: 2 ns).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

using namespace sbplayer;

namespace {

void BM_MixBlock(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  static std::array<uint16_t, kAccumulatorWords> left, right;
  static std::array<uint8_t, kMixBufferBytes> a, b;
  Sb.LeftAccumulator = left.data();
  Sb.RightAccumulator = right.data();
  Sb.OutputBufferA = a.data();
  Sb.OutputBufferB = b.data();
  std::vector<uint8_t> sample(30000);
  for (size_t i = 0; i < sample.size(); ++i) sample[i] = static_cast<uint8_t>(i * 7);
  Sb.ChannelCount = static_cast<uint16_t>(channels);
  Sb.OutputShift = channels == 8 ? 3 : 2;
  Sb.BlockLength = 4000;
  Sb.MasterVolume = 64;
  for (int c = 1; c <= channels; ++c) {
    ChannelState& ch = Sb.Channels[c];
    ch.mixRoutine = MixRoutine::kLeft;
    ch.sampleData = sample.data();
    ch.sampleLength = static_cast<uint16_t>(sample.size());
    ch.loopStart = 1000;
    ch.loopLength = 20000;
    ch.volume = static_cast<uint8_t>(40 + c);
    ch.step = 65536 + 4000u * static_cast<uint32_t>(c);  // loops within the block
    ch.position = 0;
  }
  for (auto _ : state) {
    MixBlock();
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_channel_sample"] = benchmark::Counter(
      static_cast<double>(channels) * Sb.BlockLength,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixBlock)->Arg(4)->Arg(8);

}  // namespace
