// The UltraSound player's work inside the timer interrupt: one tick with its two passes for an
// 8-channel song, and one interrupt that is neither; and a song load into card DRAM.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"
#include "platform/machine/machine.h"
#include "tests/support/mod_song.h"

using namespace gusplayer;

namespace {

// An 8-channel song: every cell a note with an effect that works on every tick.
std::vector<uint8_t> BusySong(uint16_t sampleWords) {
  testkit::ModSong song;
  song.tag = "8CHN";
  song.channels = 8;
  for (int s = 1; s <= 8; ++s) {
    testkit::ModSample& sample = song.Sample(s);
    sample.lengthWords = sampleWords;
    sample.volume = 48;
    sample.loopLengthWords = static_cast<uint16_t>((sampleWords >> 9) << 8);
    sample.data.assign(2u * sampleWords, static_cast<uint8_t>(s));
  }
  const uint8_t effects[] = {0x0, 0x4, 0xA, 0x3, 0x1, 0x2, 0x6, 0x5};
  for (int row = 0; row < 64; ++row)
    for (int c = 0; c < 8; ++c)
      song.Cell(0, row, c, c + 1, 214 + 16 * ((row + c) % 12), effects[c], 0x37);
  return song.Bytes();
}

struct Bench {
  std::filesystem::path drive =
      std::filesystem::temp_directory_path() / ("qbx_gus_bench_" + std::to_string(::getpid()));
  platform::MachineConfig config;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::MachineScope> scope;

  explicit Bench(uint16_t sampleWords) {
    std::filesystem::create_directories(drive);
    const auto bytes = BusySong(sampleWords);
    std::ofstream(drive / "BUSY.MOD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    config.headless = true;
    config.driveC = drive.string();
    config.sbModel = platform::SbModel::kNone;
    machine = std::make_unique<platform::Machine>(config);
    scope = std::make_unique<platform::MachineScope>(*machine);
    Gus.GusBasePort = config.gusPort;
    GusFillFrequencyTable();
  }
  ~Bench() {
    GusReleasePatterns();
    scope.reset();
    machine.reset();
    std::filesystem::remove_all(drive);
  }
};

void BM_TickWithBothPasses(benchmark::State& state) {
  Bench bench(4000);
  GusLoadFile("BUSY.MOD");
  for (auto _ : state) {
    GusTick();
    RampDownPass();
    VoiceUpdatePass();
  }
}
BENCHMARK(BM_TickWithBothPasses);

void BM_QuietInterrupt(benchmark::State& state) {
  Bench bench(100);
  GusLoadFile("BUSY.MOD");
  Gus.TempoIncrement = GusTempoIncrementFor(50);
  pc::SetVector(8, nullptr);
  for (auto _ : state) {
    // Far from a tick: only the counters and the accumulator move.
    Gus.TempoAccumulator = 0;
    Gus.PhaseCounter = 100;
    Gus.ChainCountdown = 55;
    GusTimerHandler();
  }
}
BENCHMARK(BM_QuietInterrupt);

void BM_LoadSongIntoDram(benchmark::State& state) {
  Bench bench(static_cast<uint16_t>(state.range(0)));
  for (auto _ : state) {
    GusLoadFile("BUSY.MOD");
    GusReleasePatterns();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16 * state.range(0));
}
BENCHMARK(BM_LoadSongIntoDram)->Arg(1000)->Arg(16000);

}  // namespace
