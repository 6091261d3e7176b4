// quillbox-render: plays a MOD file through one of the program's players on a headless machine
// in virtual time and writes what came out as a WAV file. One render function per player.
#pragma once

#include <string>

#include "platform/machine/machine_config.h"

namespace host_tools {

struct RenderOptions {
  std::string song;  // host path of the MOD file
  std::string out;   // host path of the WAV file to write
  platform::SbModel sbCard = platform::SbModel::kSb16;
  double seconds = 60;  // of song to render
  bool raw = false;     // the card's own stream instead of the mix
  platform::CardLevel cardLevel = platform::CardLevel::kMatched;
};

// Exit codes of a render: 0 written, 1 a machine fault or a write that failed (no file is left
// then), 2 a bad command line, a song that cannot be loaded or an output refused before any work.
constexpr int kRenderOk = 0;
constexpr int kRenderFailed = 1;
constexpr int kRenderSongNotLoaded = 2;

int RenderWithSoundBlaster(const RenderOptions& options);
int RenderWithUltraSound(const RenderOptions& options);  // --raw: the GF1's own stream

}  // namespace host_tools
