// Rendering through the UltraSound player: the program's own card set-up, load and playback with
// its fade-in, on a machine whose drive C: is the song's folder.
#include <cstdio>
#include <utility>

#include "gusplayer/gus_player.h"
#include "host_tools/render/render.h"
#include "host_tools/render/render_machine.h"

namespace {

uint32_t& GusAddress(int entry) {
  return *static_cast<uint32_t*>(gusplayer::GusVariableTable[entry]);
}

}  // namespace

int RenderWithUltraSound(const RenderOptions& options) {
  const auto song = FindRenderSong(options);
  if (!song) return kRenderSongNotLoaded;
  platform::MachineConfig config = RenderMachineConfig(options, *song);
  config.gusModel = platform::GusModel::kGus;
  // The player finds the card through ULTRASND, as in the program.
  config.env.emplace_back("ULTRASND", "240,3,3,5,5");
  if (options.raw) config.gusOut = options.out;

  RenderMachine render(options, std::move(config));
  if (!render.OpenOutput()) return kRenderFailed;

  // As the program does it: start-up, the card reset, the song, and its fade to full volume.
  gusplayer::GusStartUp();
  gusplayer::GusResetCard();
  GusAddress(gusplayer::kGusVarDramBase) = 0;
  const uint8_t result = gusplayer::GusLoadModule(render.DosNameOf(*song));
  if (result != 0) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: %s\n", options.song.c_str(),
                 result == 1 ? "the file cannot be opened" : "not enough memory for it");
    gusplayer::GusResetCard();
    render.DiscardOutput();
    return kRenderSongNotLoaded;
  }
  GusAddress(gusplayer::kGusVarDramBase) = GusAddress(gusplayer::kGusVarDramNextFree);
  gusplayer::GusStartPlaying();
  gusplayer::GusSetVolume(64);
  render.Play();
  gusplayer::GusStopPlaying();
  gusplayer::GusResetCard();
  render.machine().FlushCardRecordings();
  render.PullAudio();
  return kRenderOk;
}
