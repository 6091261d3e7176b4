// Shutdown: the music fades and stops, the resources go back, and the closing banner.
#include "gusplayer/gus_player.h"
#include "platform/pc.h"
#include "sbplayer/sb_player.h"
#include "screen/screen.h"
#include "shell/resource_file.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"

namespace shell {

namespace {
// The fade is lowered by the player's timer interrupt; when no song advances (a failed change of
// song, no block-end interrupts) the volume stands still, so the wait also ends after 500 ms of
// machine time without a change.
constexpr int kFadeStallMs = 500;

void WaitForSoundBlasterFade() {
  sbplayer::FadeRequest = true;
  uint8_t last = sbplayer::MasterVolume.load();
  int unchangedMs = 0;
  while (last != 0 && unchangedMs < kFadeStallMs) {
    pc::DelayMs(1);
    const uint8_t now = sbplayer::MasterVolume.load();
    unchangedMs = now == last ? unchangedMs + 1 : 0;
    last = now;
  }
}
}  // namespace

void ShutDown() {
  if (SoundDevice == 2) {
    gusplayer::GusSetVolume(0);
    gusplayer::GusStopPlaying();
    gusplayer::GusResetCard();
  }
  if (SoundDevice == 1) {
    WaitForSoundBlasterFade();
    sbplayer::SbStopPlaying();
    sbplayer::SbFreeModule();
    sbplayer::SbResetDsp();
  }
  delete[] DirectoryList;
  DirectoryList = nullptr;
  delete[] PictureBuffer;
  PictureBuffer = nullptr;
  CloseResourceFile();
  screen::SetTextMode();
  pc::ConsoleWriteLine("Thanks for using Quillbox!");
  pc::ConsoleWriteLine("Your letters keep every key stroke you typed.");
}

}  // namespace shell
