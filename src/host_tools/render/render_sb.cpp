// Rendering through the Sound Blaster player: the program's own set-up, detection, load and
// playback, on a machine whose drive C: is the song's folder.
#include <cstdio>
#include <utility>

#include "host_tools/render/render.h"
#include "host_tools/render/render_machine.h"
#include "music/song_control.h"
#include "sbplayer/sb_player.h"

namespace host_tools {

int RenderWithSoundBlaster(const RenderOptions& options) {
  const auto song = FindRenderSong(options);
  if (!song) return kRenderSongNotLoaded;
  platform::MachineConfig config = RenderMachineConfig(options, *song);
  config.sbModel = options.sbCard;
  if (options.raw) config.sbOut = options.out;

  RenderMachine render(options, std::move(config));
  platform::ToolMachine& machine = render.machine();
  if (!render.OpenOutput()) return kRenderFailed;

  // As the program does it when the user picks the Sound Blaster.
  sbplayer::SbStartUp();
  sbplayer::SbSetExitCleanup(1);
  if (!sbplayer::SbDetect()) {
    std::fprintf(stderr, "quillbox-render: no Sound Blaster answered\n");
    return kRenderFailed;
  }
  sbplayer::SbResetDsp();
  sbplayer::SbSetRowLength(66);
  sbplayer::SbSetMixRate(22);
  constexpr music::Device kCard = music::Device::kSoundBlaster;
  const music::SongLoad load = music::StartSong(kCard, render.DosNameOf(*song));
  if (load != music::SongLoad::kLoaded) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: %s\n", options.song.c_str(),
                 load == music::SongLoad::kCannotOpen ? "the file cannot be opened"
                                                      : "not a module the player can read");
    machine.RunExitChain();
    render.DiscardOutput();
    return kRenderSongNotLoaded;
  }
  render.Play();
  music::StopSong(kCard, music::Ending::kCut);
  // The recordings end where the song stopped, before the card's reset.
  machine.FlushCardRecordings();
  render.PullAudio();
  music::ReleaseCard(kCard);
  machine.RunExitChain();
  return render.Finish() ? kRenderOk : kRenderFailed;
}

}  // namespace host_tools
