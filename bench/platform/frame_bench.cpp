// Turning the display into the window's picture, once per frame: graphics through the DAC and
// the text screen through the ROM font. The budget is well under a millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/devices/dac.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/support/frame_renderer.h"

namespace {

void BM_GraphicsFrame(benchmark::State& state) {
  platform::Machine m{platform::MachineConfig{}};
  platform::MachineScope scope(m);
  pc::VesaSetMode(0x100);
  auto& memory = m.video().memory();
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 640);
  std::vector<uint32_t> out(platform::kFramePixels);
  uint64_t frame = 0;
  for (auto _ : state) {
    platform::RenderFrame(m.video(), m.dac(), frame++, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_GraphicsFrame)->Unit(benchmark::kMicrosecond);

void BM_TextFrame(benchmark::State& state) {
  platform::Machine m{platform::MachineConfig{}};
  platform::MachineScope scope(m);
  pc::BiosSetTextMode();
  for (int i = 0; i < 24; ++i)
    pc::ConsoleWriteLine("The quick brown fox jumps over the lazy dog 0123456789");
  std::vector<uint32_t> out(platform::kFramePixels);
  uint64_t frame = 0;
  for (auto _ : state) {
    platform::RenderFrame(m.video(), m.dac(), frame++, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMicrosecond);

// One retrace wait in virtual time: the polling loop every animated screen runs.
void BM_RetraceWait(benchmark::State& state) {
  platform::MachineConfig config;
  config.sbModel = platform::SbModel::kNone;  // the machine's own cost, without the cards'
  config.gusModel = platform::GusModel::kNone;
  platform::Machine m{config};
  platform::MachineScope scope(m);
  for (auto _ : state) {
    while (pc::PortRead8(0x3DA) & 8) {
    }
    while (!(pc::PortRead8(0x3DA) & 8)) {
    }
  }
}
BENCHMARK(BM_RetraceWait)->Unit(benchmark::kMicrosecond);

}  // namespace
