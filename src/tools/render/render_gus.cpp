// Rendering through the UltraSound player: the program's own card set-up, load and playback with
// its fade-in, on a machine whose drive C: is the song's folder.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "gusplayer/gus_player.h"
#include "platform/audio_mixer.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/wav_writer.h"
#include "tools/render/render.h"

namespace {

namespace fs = std::filesystem;

// The DOS name under which the drive shows the host file (its own name, or its 8.3 alias).
std::string DosNameOf(platform::Machine& machine, const fs::path& host) {
  pc::FindData found;
  std::error_code error;
  for (int rc = pc::DosFindFirst("*.*", 0, found); rc == 0; rc = pc::DosFindNext(found))
    if (fs::equivalent(machine.dos().Resolve(found.name), host, error)) return found.name;
  return host.filename().string();
}

void PullAudio(platform::Machine& machine, platform::WavWriter& wav, std::vector<int16_t>& frames) {
  for (;;) {
    const size_t got = machine.audio().Pull(frames.data(), frames.size() / 2);
    if (got == 0) return;
    wav.Write(frames.data(), got * 2 * sizeof(int16_t));
  }
}

uint32_t& GusAddress(int entry) {
  return *static_cast<uint32_t*>(GusVariableTable[entry]);
}

}  // namespace

int RenderWithUltraSound(const RenderOptions& options) {
  std::error_code error;
  const fs::path song = fs::absolute(options.song, error);
  if (error || !fs::is_regular_file(song, error)) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: file not found\n", options.song.c_str());
    return kRenderSongNotLoaded;
  }
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = song.parent_path().string();
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kGus;
  // The player finds the card through ULTRASND, as in the program.
  config.env.emplace_back("ULTRASND", "240,3,3,5,5");
  if (options.raw) config.gusOut = options.out;

  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  platform::WavWriter mixed;
  if (!options.raw && !mixed.Open(options.out, machine.audio().outputRate(), 2, 16)) {
    std::fprintf(stderr, "quillbox-render: cannot write %s\n", options.out.c_str());
    return kRenderFailed;
  }

  // As the program does it: start-up, the card reset, the song, and its fade to full volume.
  GusStartUp();
  GusResetCard();
  GusAddress(kGusVarDramBase) = 0;
  const uint8_t result = GusLoadModule(DosNameOf(machine, song));
  if (result != 0) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: %s\n", options.song.c_str(),
                 result == 1 ? "the file cannot be opened" : "not enough memory for it");
    GusResetCard();
    return kRenderSongNotLoaded;
  }
  GusAddress(kGusVarDramBase) = GusAddress(kGusVarDramNextFree);
  GusStartPlaying();
  GusSetVolume(64);

  std::vector<int16_t> frames(2 * 4096);
  const auto stepMs = 100u;
  const auto steps = static_cast<uint64_t>(options.seconds * 1000 / stepMs + 0.5);
  for (uint64_t step = 1; step <= steps; ++step) {
    pc::DelayMs(stepMs);
    if (!options.raw) PullAudio(machine, mixed, frames);
    if (steps >= 100 && step % 50 == 0)
      std::fprintf(stderr, "\rquillbox-render: %.0f of %.0f s", step * stepMs / 1000.0,
                   options.seconds);
  }
  if (steps >= 100) std::fprintf(stderr, "\n");
  GusStopPlaying();
  GusResetCard();
  if (!options.raw) PullAudio(machine, mixed, frames);
  return kRenderOk;
}
