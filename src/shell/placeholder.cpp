// Stand-ins until the shell and the resource loaders land.
#include "shell/resource_file.h"
#include "shell/shell_state.h"

uint8_t SoundDevice = 0;
uint8_t* PictureBuffer = nullptr;
DirectoryEntry* DirectoryList = nullptr;

void OpenResourceFile() {}
void CloseResourceFile() {}
void LoadFont(uint8_t) {}
void LoadScreenPalette(uint32_t) {}
void LoadScreenPicture(uint32_t) {}
void ShowLetterBackground() {}
