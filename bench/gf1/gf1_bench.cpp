// How fast the GF1 renders: 20 active voices looping at different pitches, volumes and pans,
// one second of its output per iteration. Real time is 1 s; the chip must be far faster.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1.h"

namespace platform {
namespace {

constexpr uint16_t kBase = 0x240;

class Discard : public AudioInput {
 public:
  void Push(const int16_t* frames, size_t count, double) override {
    benchmark::DoNotOptimize(frames);
    benchmark::DoNotOptimize(count);
  }
};

struct Ports {
  Gf1& chip;
  void Set8(uint8_t reg, uint8_t value) {
    chip.Write8(kBase + 0x103, reg);
    chip.Write8(kBase + 0x105, value);
  }
  void Set16(uint8_t reg, uint16_t value) {
    chip.Write8(kBase + 0x103, reg);
    chip.Write16(kBase + 0x104, value);
  }
  void Address(uint8_t reg, uint32_t a) {
    Set16(reg, static_cast<uint16_t>(a >> 7));
    Set16(static_cast<uint8_t>(reg + 1), static_cast<uint16_t>((a & 0x7F) << 9));
  }
};

void BM_Gf1TwentyVoicesOneSecond(benchmark::State& state) {
  Discard out;
  Gf1 chip(kBase, 1024, &out);
  Ports p{chip};
  chip.Write8(kBase, 0x03);
  p.Set8(0x4C, 0x01);
  p.Set8(0x0E, 0xD3);
  p.Set8(0x4C, 0x03);
  chip.Write8(kBase, 0x00);
  // Twenty samples of 8 KB, each a different noisy wave.
  uint32_t seed = 12345;
  for (uint32_t a = 0; a < 20 * 8192; ++a) {
    seed = seed * 1103515245 + 12345;
    p.Set16(0x43, static_cast<uint16_t>(a));
    p.Set8(0x44, static_cast<uint8_t>(a >> 16));
    chip.Write8(kBase + 0x107, static_cast<uint8_t>(seed >> 24));
  }
  for (uint8_t v = 0; v < 20; ++v) {
    const uint32_t start = v * 8192u;
    chip.Write8(kBase + 0x102, v);
    p.Set8(0x00, 0x03);
    p.Address(0x02, start + 1000);
    p.Address(0x04, start + 8000);
    p.Address(0x0A, start);
    p.Set16(0x01, static_cast<uint16_t>(138 + 45 * v));
    p.Set16(0x09, static_cast<uint16_t>(0xC000 + 0x400 * (v % 8)));
    p.Set8(0x0C, static_cast<uint8_t>(v % 16));
    p.Set8(0x06, 0x3F);
    p.Set8(0x0D, 0x03);
    p.Set8(0x00, v % 3 == 0 ? 0x18 : 0x08);
  }
  const size_t second = static_cast<size_t>(chip.outputRateHz());
  for (auto _ : state) chip.RenderSamples(second);
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * second * 20));
}
BENCHMARK(BM_Gf1TwentyVoicesOneSecond)->Unit(benchmark::kMillisecond);

// The mixer resampling the chip's 30,870 Hz stream and a 22,050 Hz stream to 44,100 Hz.
void BM_MixerTwoInputsOneSecond(benchmark::State& state) {
  AudioMixer mixer(44100);
  AudioInput* gus = mixer.AddInput("gus");
  AudioInput* sb = mixer.AddInput("sb");
  std::vector<int16_t> a(30870 * 2);
  std::vector<int16_t> b(22050 * 2);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(8000 * std::sin(i * 0.01));
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<int16_t>(8000 * std::sin(i * 0.02));
  std::vector<int16_t> out(44100 * 2);
  for (auto _ : state) {
    gus->Push(a.data(), 30870, 30870.0);
    sb->Push(b.data(), 22050, 22050.0);
    benchmark::DoNotOptimize(mixer.Pull(out.data(), 44100));
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerTwoInputsOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform
