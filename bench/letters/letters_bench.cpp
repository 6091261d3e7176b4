// Cost of one replayed key event on the real screen layer (a glyph, the saved cell and the
// cursor, pixel by pixel; a page scroll every 1,280 characters) and of reading a directory of
// 1,000 names into the browser's list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "letters/browser_listing.h"
#include "letters/letter_keys.h"
#include "platform/machine/machine.h"
#include "screen/screen.h"

using namespace letters;
using namespace screen;

namespace {

namespace fs = std::filesystem;

std::unique_ptr<platform::Machine> HeadlessMachine(const std::string& drive) {
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = drive;
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  return std::make_unique<platform::Machine>(config);
}

void BM_ReplayCharacter(benchmark::State& state) {
  auto machine = HeadlessMachine(".");
  platform::MachineScope scope(*machine);
  ScreenStartUp();
  SetGraphicsMode();
  for (int i = 0; i < 256 * 16; ++i) ActiveFont[i] = static_cast<uint8_t>(i * 37);
  PenState pen;
  StartLetterPage(pen);
  for (auto _ : state) ReplayKeyEvent(pen, 0x1E, 'a');
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayCharacter);

void BM_ListDirectoryOf1000(benchmark::State& state) {
  const fs::path drive = fs::temp_directory_path() / ("qbx_bench_" + std::to_string(::getpid()));
  fs::create_directories(drive);
  for (int i = 0; i < 1000; ++i) std::ofstream(drive / ("F" + std::to_string(i) + ".MOD")) << "x";
  {
    auto machine = HeadlessMachine(drive.string());
    platform::MachineScope scope(*machine);
    for (auto _ : state) benchmark::DoNotOptimize(ListDirectory("C:\\", true));
  }
  fs::remove_all(drive);
}
BENCHMARK(BM_ListDirectoryOf1000)->Unit(benchmark::kMillisecond);

}  // namespace
