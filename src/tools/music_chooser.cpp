// "Change Music": a MOD file picked in the browser replaces the song on the chosen player.
#include <string>

#include "letters/file_browser.h"
#include "letters/program_files.h"
#include "music/song_control.h"
#include "shell/shared_resources.h"
#include "tools/tools.h"

namespace tools {

void ChooseMusic() {
  std::string path = letters::BrowseFiles("mod");
  if (path == letters::kEscapePressed) return;
  if (shell::SoundDevice == music::Device::kNone) return;
  music::ReplaceSong(shell::SoundDevice, path);  // a song that fails to load leaves silence
  // The appender must not write into the song the players were given.
  letters::SetPlayingSong(path);
}

}  // namespace tools
