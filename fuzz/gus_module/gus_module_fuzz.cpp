// libFuzzer target: any bytes as a song file for the UltraSound loader, then a few song ticks of
// the sequencer over what it loaded. Nothing may read outside a table or a buffer.
//
// Every sample byte goes to the card's memory through four port accesses, and a header may
// declare 31 samples of 64 KB whatever the file holds: such inputs would cost a second each.
// Inputs whose samples are declared far longer than the file are left out; the loader's
// zero-filling past the end is still met by every input that declares up to kSlackBytes more.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"
#include "platform/machine/machine.h"

using namespace gusplayer;

namespace {

constexpr size_t kSlackBytes = 4096;
constexpr int kTicks = 60;  // ten rows at speed 6, with their ramps and voice programming

// The sample bytes the loader would upload for a header of 31 samples (a 15-sample header's are a
// part of them): each length is a big-endian word of 2-byte units at byte 42 + 30 s.
size_t DeclaredSampleBytes(const uint8_t* data, size_t size) {
  size_t total = 0;
  for (size_t s = 0; s < 31; ++s) {
    const size_t at = 42 + 30 * s;
    if (at + 1 >= size) break;
    const size_t bytes = 2 * (size_t{data[at]} << 8 | data[at + 1]);
    if (bytes > 4) total += std::min<size_t>(bytes, 65534);
  }
  return total;
}

struct Harness {
  std::filesystem::path drive;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::MachineScope> scope;

  Harness() {
    drive = std::filesystem::temp_directory_path() / ("qbx_gus_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(drive);
    platform::MachineConfig config;
    config.headless = true;
    config.driveC = drive.string();
    config.sbModel = platform::SbModel::kNone;
    // Without a card the DRAM writes of long samples cost little; the loader and the sequencer
    // do the same work.
    config.gusModel = platform::GusModel::kNone;
    machine = std::make_unique<platform::Machine>(config);
    scope = std::make_unique<platform::MachineScope>(*machine);
    Gus.GusBasePort = 0x240;
    GusFillFrequencyTable();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (DeclaredSampleBytes(data, size) > size + kSlackBytes) return -1;
  static Harness harness;
  {
    std::ofstream file(harness.drive / "FUZZ.MOD", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Gus.DramBase = 0;
  if (GusLoadFile("FUZZ.MOD") == kGusLoaded) {
    for (int tick = 0; tick < kTicks; ++tick) {
      GusTick();
      RampDownPass();
      VoiceUpdatePass();
    }
  }
  GusReleasePatterns();
  return 0;
}
