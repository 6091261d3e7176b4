// One second of the Sound Blaster's output through the machine's resampling mixer: the card
// plays auto-initialised blocks from memory, the mixer turns its stream into 44.1 kHz frames.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dma8237.h"
#include "platform/devices/sound_blaster.h"
#include "platform/machine/machine.h"

namespace {

using platform::SbModel;
using platform::Tick;

void CardOneSecond(benchmark::State& state, SbModel model, uint8_t tc, bool stereo, bool mixing) {
  std::vector<uint8_t> memory(platform::kConventionalMemoryBytes);
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 37 >> 3);
  std::vector<int16_t> out(2 * 4096);
  for (auto _ : state) {
    platform::AudioMixer mixer(44100);
    platform::AudioInput* input = mixer.AddInput("sb");
    platform::Dma8237 dma([&] { return memory.data(); }, memory.size());
    Tick now = 0;
    platform::SoundBlasterWiring wiring;
    wiring.now = [&] { return now; };
    wiring.raiseIrq = [](uint8_t) {};
    wiring.dma = &dma;
    wiring.audio = [input, mixing] { return mixing ? input : nullptr; };
    platform::SoundBlaster card(model, 0x220, 5, std::move(wiring));
    auto port = [&](uint16_t p, uint8_t v) { p >= 0x220 ? card.Write8(p, v) : dma.Write8(p, v); };
    port(0x224, 0x0E);
    port(0x225, stereo ? 0x02 : 0x00);
    // An auto-initialised 8237 channel under a DSP that goes on by itself: 4,000-byte blocks.
    for (auto [p, v] : {std::pair<uint16_t, uint8_t>{0x0A, 5},
                        {0x0C, 0},
                        {0x0B, 0x59},
                        {0x02, 0},
                        {0x02, 0},
                        {0x03, 0x9F},
                        {0x03, 0x0F},
                        {0x83, 2},
                        {0x0A, 1}})
      port(p, v);
    port(0x22C, 0xD1);
    port(0x22C, 0x40);
    port(0x22C, tc);
    if (model == SbModel::kSb16) {
      for (uint8_t b : {0xC6, stereo ? 0x20 : 0x00, 0x9F, 0x0F}) port(0x22C, b);
    } else {
      for (uint8_t b : {0x48, 0x9F, 0x0F, 0x91}) port(0x22C, b);
    }
    size_t pulled = 0;
    // The machine's pace: a step of about a millisecond, the host pulling what is ready.
    for (int ms = 1; ms <= 1000; ++ms) {
      now = platform::TicksFromSeconds(ms / 1000.0);
      card.AdvanceTo(now);
      if (model != SbModel::kSb16 && !card.playing())
        for (uint8_t b : {0x48, 0x9F, 0x0F, 0x91}) port(0x22C, b);
      card.FlushOutput();
      if (mixing) pulled += mixer.Pull(out.data(), out.size() / 2);
    }
    benchmark::DoNotOptimize(pulled);
  }
  state.SetLabel("1 s of output per iteration");
}

BENCHMARK_CAPTURE(CardOneSecond, sb16_mono_22k_mixed, SbModel::kSb16, 211, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CardOneSecond, sb16_stereo_22k_mixed, SbModel::kSb16, 211, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CardOneSecond, sbpro_stereo_22k_mixed, SbModel::kSbPro, 234, true, true)
    ->Unit(benchmark::kMillisecond);
// The card alone, for what the mixer's share is.
BENCHMARK_CAPTURE(CardOneSecond, sb16_mono_22k_card_only, SbModel::kSb16, 211, false, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
