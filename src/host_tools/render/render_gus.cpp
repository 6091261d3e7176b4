// Rendering through the UltraSound player: the program's own card set-up, load and playback with
// its fade-in, on a machine whose drive C: is the song's folder.
#include <cstdio>
#include <utility>

#include "gusplayer/gus_player.h"
#include "host_tools/render/render.h"
#include "host_tools/render/render_machine.h"
#include "music/song_control.h"

namespace host_tools {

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
  constexpr music::Device kCard = music::Device::kUltraSound;
  gusplayer::GusStartUp();
  gusplayer::GusResetCard();
  const music::SongLoad load = music::StartSong(kCard, render.DosNameOf(*song));
  if (load != music::SongLoad::kLoaded) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: %s\n", options.song.c_str(),
                 load == music::SongLoad::kCannotOpen ? "the file cannot be opened"
                                                      : "not enough memory for it");
    music::ReleaseCard(kCard);
    render.DiscardOutput();
    return kRenderSongNotLoaded;
  }
  render.Play();
  music::StopSong(kCard, music::Ending::kCut);
  music::ReleaseCard(kCard);
  render.machine().FlushCardRecordings();
  render.PullAudio();
  return render.Finish() ? kRenderOk : kRenderFailed;
}

}  // namespace host_tools
