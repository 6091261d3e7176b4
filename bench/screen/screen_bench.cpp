// The screen layer's hot paths: single pixels, a full row of text and the page scroll.
#include <benchmark/benchmark.h>

#include "platform/machine/machine.h"
#include "screen/regions.h"
#include "screen/screen.h"

using namespace screen;

namespace {

platform::MachineConfig Headless() {
  platform::MachineConfig config;
  config.headless = true;
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  return config;
}

// One frame's worth of pixel traffic of the star field: pixels spread over the four banks.
void BM_PutGetPixel(benchmark::State& state) {
  platform::Machine machine(Headless());
  platform::MachineScope scope(machine);
  ScreenStartUp();
  uint16_t x = 0, y = 100;
  for (auto _ : state) {
    PutPixel(x, y, static_cast<uint8_t>(x));
    benchmark::DoNotOptimize(GetPixel(x, y));
    x = static_cast<uint16_t>((x + 7) % 640);
    y = static_cast<uint16_t>(100 + (y + 3) % 300);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutGetPixel);

void BM_DrawTextFullRow(benchmark::State& state) {
  platform::Machine machine(Headless());
  platform::MachineScope scope(machine);
  ScreenStartUp();
  for (int k = 0; k < 4096; ++k) ActiveFont[k] = static_cast<uint8_t>(k * 37);
  const std::string row(80, 'W');
  for (auto _ : state) DrawText(0, 12, row, 215);
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_DrawTextFullRow);

void BM_ScrollPage(benchmark::State& state) {
  platform::Machine machine(Headless());
  platform::MachineScope scope(machine);
  ScreenStartUp();
  for (auto _ : state) ScrollPage();
}
BENCHMARK(BM_ScrollPage);

}  // namespace
