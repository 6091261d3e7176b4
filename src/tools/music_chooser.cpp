// "Change Music": a MOD file picked in the browser replaces the song on the chosen player.
#include <string>

#include "gusplayer/gus_player.h"
#include "letters/file_browser.h"
#include "sbplayer/sb_player.h"
#include "shell/shell_state.h"
#include "tools/tools.h"

namespace {

uint32_t& GusVariable(int entry) { return *static_cast<uint32_t*>(GusVariableTable[entry]); }

void ReplaceUltraSoundSong(const std::string& path) {
  GusSetVolume(0);
  GusStopPlaying();
  GusResetCard();
  GusVariable(kGusVarDramBase) = 0;
  GusLoadModule(path);
  GusVariable(kGusVarDramBase) = GusVariable(kGusVarDramNextFree);
  GusStartPlaying();  // does nothing after a failed load: the card stays silent
  GusSetVolume(64);
}

void ReplaceSoundBlasterSong(const std::string& path) {
  SbStopPlaying();
  SbFreeModule();
  SbResetDsp();
  if (SbLoadModule(path, 22) == 0) SbStartPlaying();
}

}  // namespace

void ChooseMusic() {
  std::string path = BrowseFiles("mod");
  if (path == kEscapePressed) return;
  if (SoundDevice == 2) ReplaceUltraSoundSong(path);
  if (SoundDevice == 1) ReplaceSoundBlasterSong(path);
}
