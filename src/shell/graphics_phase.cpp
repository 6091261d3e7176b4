// The switch to graphics: the heap blocks, the resource file, the default font and song, and the
// palette entries the program keeps for itself.
#include "music/song_control.h"
#include "platform/pc.h"
#include "screen/dac.h"
#include "screen/screen.h"
#include "shell/resource_file.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"

namespace shell {

namespace {
constexpr uint8_t kErrorColour = 209;

// The default song, under the name each player has always asked for it. No result of the
// UltraSound's load is examined.
void StartUltraSoundSong() {
  music::StartSong(music::Device::kUltraSound, "DATAMOD.QBX");
}

// False when the song cannot be loaded: the messages are shown, a space is awaited, and the
// program's graphics part is over.
bool StartSoundBlasterSong() {
  const music::SongLoad load = music::StartSong(music::Device::kSoundBlaster, "Datamod.QBX");
  if (load == music::SongLoad::kLoaded) return true;
  screen::DrawText(1, 1, "Error loading song!", kErrorColour);
  if (load == music::SongLoad::kCannotOpen) screen::DrawText(1, 2, "File Not Found!", kErrorColour);
  screen::DrawText(1, 4, "Press Spazz", kErrorColour);
  WaitForCharacter(" ");
  screen::SetTextMode();
  CloseResourceFile();
  return false;
}

void WriteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  screen::SetDacWriteIndex(index);
  screen::WriteDac(r);
  screen::WriteDac(g);
  screen::WriteDac(b);
}

void SetFixedPaletteEntries() {
  // 200-215: copies of the sixteen standard text colours the mode set loaded.
  for (uint8_t n = 0; n < 16; ++n) {
    screen::SetDacReadIndex(n);
    const uint8_t r = screen::ReadDac();
    const uint8_t g = screen::ReadDac();
    const uint8_t b = screen::ReadDac();
    WriteEntry(static_cast<uint8_t>(200 + n), r, g, b);
  }
  WriteEntry(200, 10, 0, 10);
  // Seven gold shades, light to dark, that the letter screens rotate.
  WriteEntry(249, 60, 60, 40);
  WriteEntry(250, 52, 52, 32);
  WriteEntry(251, 48, 44, 24);
  WriteEntry(252, 40, 36, 16);
  WriteEntry(253, 36, 28, 8);
  WriteEntry(254, 28, 20, 4);
  WriteEntry(255, 7, 5, 0);
}
}  // namespace

bool RunGraphicsPhase() {
  screen::SetGraphicsMode();
  PictureBuffer = new uint8_t[kPictureBufferBytes]();
  DirectoryList = new DirectoryEntry[kDirectoryListEntries]();
  OpenResourceFile();
  LoadFont(kDefaultFont);
  if (SoundDevice == music::Device::kUltraSound) StartUltraSoundSong();
  if (SoundDevice == music::Device::kSoundBlaster && !StartSoundBlasterSong()) {
    delete[] DirectoryList;
    DirectoryList = nullptr;
    delete[] PictureBuffer;
    PictureBuffer = nullptr;
    return false;
  }
  SetFixedPaletteEntries();
  return true;
}

}  // namespace shell
