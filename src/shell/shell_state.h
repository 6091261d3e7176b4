// The long-lived resources and the menu state the shell owns and the other subsystems use.
#pragma once

#include <cstdint>

namespace shell {

// 0 no sound, 1 Sound Blaster, 2 UltraSound.
extern uint8_t SoundDevice;

// One name of a directory listing: up to 12 characters with their length, then the DOS
// attribute byte.
struct DirectoryEntry {
  uint8_t length;
  char name[12];
  uint8_t attribute;
};
static_assert(sizeof(DirectoryEntry) == 14);

constexpr int kDirectoryListEntries = 1001;
constexpr int kPictureBufferBytes = 64000;

extern uint8_t* PictureBuffer;         // 64,000 bytes, from the switch to graphics to shutdown
extern DirectoryEntry* DirectoryList;  // 1,001 entries, alive with the PictureBuffer

// The menu: the highlighted entry (1-7), the flag set by "Exit program", and the key event the
// last PollKey of a shell loop gave.
extern uint8_t MenuSelection;
extern bool QuitRequested;
extern uint8_t KeyScan;
extern uint8_t KeyChar;

}  // namespace shell
