// The resource data file "Datafile.qbx": fonts, palettes and pictures at fixed offsets.
#pragma once

#include <cstdint>

constexpr uint32_t kFontBytes = 4096;
constexpr uint32_t kMenuPaletteOffset = 81920;
constexpr uint32_t kMenuPictureOffset = 82688;
constexpr uint32_t kLetterPaletteOffset = 146688;
constexpr uint32_t kLetterPictureOffset = 147456;
constexpr uint32_t kResourceFileBytes = 211456;

void OpenResourceFile();   // opens "Datafile.qbx" read-only for the whole run
void CloseResourceFile();
void LoadFont(uint8_t index);
void LoadScreenPalette(uint32_t offset);
void LoadScreenPicture(uint32_t offset);
void ShowLetterBackground();
