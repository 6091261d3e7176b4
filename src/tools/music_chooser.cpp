// "Change Music": a MOD file picked in the browser replaces the song on the chosen player.
#include <cstdint>
#include <string>

#include "gusplayer/gus_player.h"
#include "letters/file_browser.h"
#include "letters/program_files.h"
#include "sbplayer/sb_player.h"
#include "shell/shell_state.h"
#include "tools/tools.h"

namespace {

// The player fills its variable table at start-up; an entry it left empty is never followed.
void SetGusVariable(int entry, uint32_t value) {
  if (GusVariableTable[entry] != nullptr) *static_cast<uint32_t*>(GusVariableTable[entry]) = value;
}

uint32_t GusVariable(int entry) {
  return GusVariableTable[entry] != nullptr ? *static_cast<uint32_t*>(GusVariableTable[entry]) : 0;
}

void ReplaceUltraSoundSong(const std::string& path) {
  GusSetVolume(0);
  GusStopPlaying();
  GusResetCard();
  SetGusVariable(kGusVarDramBase, 0);  // the new samples go from the start of the card's memory
  GusLoadModule(path);
  SetGusVariable(kGusVarDramBase, GusVariable(kGusVarDramNextFree));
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
  // The appender must not write into the song the players were given.
  if (SoundDevice != 0) SetPlayingSong(path);
}
