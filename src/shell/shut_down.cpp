// Shutdown: the music fades and stops, the resources go back, and the closing banner.
#include "music/song_control.h"
#include "platform/pc.h"
#include "screen/screen.h"
#include "shell/resource_file.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"

namespace shell {

void ShutDown() {
  music::StopSong(SoundDevice, music::Ending::kFadeOut);
  music::ReleaseCard(SoundDevice);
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
