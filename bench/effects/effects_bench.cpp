// One frame of the star field: 251 stars erased, moved, projected and drawn.
#include <benchmark/benchmark.h>

#include "effects/star_field.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "screen/screen.h"

using namespace effects;
using namespace screen;

namespace {

void BM_StarFieldStep(benchmark::State& state) {
  platform::MachineConfig config;
  config.headless = true;
  config.seed = 7;
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  ScreenStartUp();
  pc::RandomizeFromClock();
  SetUpStarField();
  for (auto _ : state) StarFieldStep();
  state.SetItemsProcessed(state.iterations() * kStarCount);
}
BENCHMARK(BM_StarFieldStep);

}  // namespace
