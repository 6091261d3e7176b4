// Rendering through the Sound Blaster player: the program's own set-up, detection, load and
// playback, on a machine whose drive C: is the song's folder.
#include <cstdio>
#include <utility>

#include "host_tools/render/render.h"
#include "host_tools/render/render_machine.h"
#include "sbplayer/sb_player.h"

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
  const int16_t result = sbplayer::SbLoadModule(render.DosNameOf(*song), sbplayer::DefaultRateCode);
  if (result != 0) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: %s\n", options.song.c_str(),
                 result == -1 ? "the file cannot be opened" : "not a module the player can read");
    machine.RunExitChain();
    render.DiscardOutput();
    return kRenderSongNotLoaded;
  }
  sbplayer::SbStartPlaying();
  render.Play();
  sbplayer::SbStopPlaying();
  machine.FlushCardRecordings();
  render.PullAudio();
  sbplayer::SbFreeModule();
  sbplayer::SbResetDsp();
  machine.RunExitChain();
  return kRenderOk;
}
