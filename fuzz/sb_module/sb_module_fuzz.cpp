// Fuzzes the Sound Blaster player's MOD loader with any bytes as a song file, then plays a few
// rows of whatever loaded through the sequencer and the mixer.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/machine/machine.h"
#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

using namespace sbplayer;

namespace {

namespace fs = std::filesystem;

// One machine for the whole run; its drive C: is a folder in memory-backed storage when there is
// one.
struct Bench {
  fs::path root;
  std::unique_ptr<platform::Machine> machine;
  std::array<uint16_t, kAccumulatorWords> left{}, right{};
  std::array<uint8_t, kMixBufferBytes> a{}, b{};

  Bench() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("qbx_sb_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(root);
    platform::MachineConfig config;
    config.headless = true;
    config.driveC = root.string();
    config.sbModel = platform::SbModel::kNone;
    config.gusModel = platform::GusModel::kNone;
    machine = std::make_unique<platform::Machine>(config);
    platform::SetCurrentMachine(machine.get());
    Sb.LeftAccumulator = left.data();
    Sb.RightAccumulator = right.data();
    Sb.OutputBufferA = a.data();
    Sb.OutputBufferB = b.data();
    Sb.MixRate = 22222;
    Sb.RateOffset = 19;
  }
  ~Bench() {
    platform::SetCurrentMachine(nullptr);
    machine.reset();
    std::error_code error;
    fs::remove_all(root, error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Bench bench;
  std::ofstream(bench.root / "SONG.MOD", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Sb.ModuleFileName = "SONG.MOD";
  ResetPlayerState();
  if (ReadModuleFile()) {
    Sb.ModuleHeld = true;
    Sb.Speed = 6;
    Sb.Tempo = 125;
    Sb.TempoUnit = 44;
    Sb.BlockLength = 2772;
    for (int row = 0; row < 80; ++row) {
      AdvanceRow();
      UpdateChannels();
      Sb.MixStereo = (row & 1) != 0;
      MixBlock();
    }
  }
  SbFreeModule();
  return 0;
}
