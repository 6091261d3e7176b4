// The long-lived resources the shell owns and lends to the letters and the menu tools: the sound
// device choice, the PictureBuffer and the DirectoryList. Below the letters and the tools, beside
// the resource file, so that they need nothing of the shell above them.
#pragma once

#include <cstdint>

#include "music/sound_device.h"

namespace shell {

// The sound question's answer, set once in the text phase.
extern music::Device SoundDevice;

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

}  // namespace shell
