// The switch to graphics: the heap blocks, the resource file, the default font and song, and the
// palette entries the program keeps for itself.
#include "gusplayer/gus_player.h"
#include "platform/pc.h"
#include "sbplayer/sb_player.h"
#include "screen/dac.h"
#include "screen/screen.h"
#include "shell/resource_file.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"

namespace {
constexpr uint8_t kErrorColour = 209;

void SetDramBase(uint32_t value) {
  *static_cast<uint32_t*>(GusVariableTable[kGusVarDramBase]) = value;
}

uint32_t DramNextFree() {
  return *static_cast<uint32_t*>(GusVariableTable[kGusVarDramNextFree]);
}

bool GusVariablesKnown() {
  return GusVariableTable[kGusVarDramBase] != nullptr &&
         GusVariableTable[kGusVarDramNextFree] != nullptr;
}

void StartUltraSoundSong() {
  // The player's stand-in may not fill its table; the addresses are only followed when it did.
  if (GusVariablesKnown()) SetDramBase(0);
  GusLoadModule("DATAMOD.QBX");
  if (GusVariablesKnown()) SetDramBase(DramNextFree());
  GusStartPlaying();
  GusSetVolume(64);
}

// False when the song cannot be loaded: the messages are shown, a space is awaited, and the
// program's graphics part is over.
bool StartSoundBlasterSong() {
  const int16_t result = SbLoadModule("Datamod.QBX", DefaultRateCode);
  if (result == 0) {
    SbStartPlaying();
    return true;
  }
  DrawText(1, 1, "Error loading song!", kErrorColour);
  if (result == -1) DrawText(1, 2, "File Not Found!", kErrorColour);
  DrawText(1, 4, "Press Spazz", kErrorColour);
  WaitForCharacter(" ");
  SetTextMode();
  CloseResourceFile();
  return false;
}

void WriteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  SetDacWriteIndex(index);
  WriteDac(r);
  WriteDac(g);
  WriteDac(b);
}

void SetFixedPaletteEntries() {
  // 200-215: copies of the sixteen standard text colours the mode set loaded.
  for (uint8_t n = 0; n < 16; ++n) {
    SetDacReadIndex(n);
    const uint8_t r = ReadDac();
    const uint8_t g = ReadDac();
    const uint8_t b = ReadDac();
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
  SetGraphicsMode();
  PictureBuffer = new uint8_t[kPictureBufferBytes]();
  DirectoryList = new DirectoryEntry[kDirectoryListEntries]();
  OpenResourceFile();
  LoadFont(kDefaultFont);
  if (SoundDevice == 2) StartUltraSoundSong();
  if (SoundDevice == 1 && !StartSoundBlasterSong()) {
    delete[] DirectoryList;
    DirectoryList = nullptr;
    delete[] PictureBuffer;
    PictureBuffer = nullptr;
    return false;
  }
  SetFixedPaletteEntries();
  return true;
}
