// "Change Music": a MOD file picked in the browser replaces the song on the chosen player.
#include <cstdint>
#include <string>

#include "gusplayer/gus_player.h"
#include "letters/file_browser.h"
#include "letters/program_files.h"
#include "sbplayer/sb_player.h"
#include "shell/shared_resources.h"
#include "tools/tools.h"

namespace tools {

namespace {

// The player fills its variable table at start-up; an entry it left empty is never followed.
void SetGusVariable(int entry, uint32_t value) {
  if (gusplayer::GusVariableTable[entry] != nullptr)
    *static_cast<uint32_t*>(gusplayer::GusVariableTable[entry]) = value;
}

uint32_t GusVariable(int entry) {
  return gusplayer::GusVariableTable[entry] != nullptr
             ? *static_cast<uint32_t*>(gusplayer::GusVariableTable[entry])
             : 0;
}

void ReplaceUltraSoundSong(const std::string& path) {
  gusplayer::GusSetVolume(0);
  gusplayer::GusStopPlaying();
  gusplayer::GusResetCard();
  SetGusVariable(gusplayer::kGusVarDramBase,
                 0);  // the new samples go from the start of the card's memory
  gusplayer::GusLoadModule(path);
  SetGusVariable(gusplayer::kGusVarDramBase, GusVariable(gusplayer::kGusVarDramNextFree));
  gusplayer::GusStartPlaying();  // does nothing after a failed load: the card stays silent
  gusplayer::GusSetVolume(64);
}

void ReplaceSoundBlasterSong(const std::string& path) {
  sbplayer::SbStopPlaying();
  sbplayer::SbFreeModule();
  sbplayer::SbResetDsp();
  if (sbplayer::SbLoadModule(path, 22) == 0) sbplayer::SbStartPlaying();
}

}  // namespace

void ChooseMusic() {
  std::string path = letters::BrowseFiles("mod");
  if (path == letters::kEscapePressed) return;
  if (shell::SoundDevice == 2) ReplaceUltraSoundSong(path);
  if (shell::SoundDevice == 1) ReplaceSoundBlasterSong(path);
  // The appender must not write into the song the players were given.
  if (shell::SoundDevice != 0) letters::SetPlayingSong(path);
}

}  // namespace tools
