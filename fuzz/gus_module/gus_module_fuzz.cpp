// libFuzzer target: any bytes as a song file for the UltraSound loader, then a few hundred ticks
// of the sequencer over what it loaded. Nothing may read outside a table or a buffer.
#include <unistd.h>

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
  static Harness harness;
  {
    std::ofstream file(harness.drive / "FUZZ.MOD", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Gus.DramBase = 0;
  if (GusLoadFile("FUZZ.MOD") == kGusLoaded) {
    for (int tick = 0; tick < 600; ++tick) {
      GusTick();
      RampDownPass();
      VoiceUpdatePass();
    }
  }
  GusReleasePatterns();
  return 0;
}
