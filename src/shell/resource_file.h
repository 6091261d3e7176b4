// The resource data file "Datafile.qbx": fonts, palettes and pictures at fixed offsets.
//
// The file is open read-only from the switch to graphics to shutdown. Every loader seeks first; a
// missing or short file leaves whatever could not be read as it was, and the program goes on.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

constexpr uint32_t kFontBytes = 4096;
constexpr uint32_t kFontCount = 20;
constexpr uint32_t kDefaultFont = 4;
constexpr uint32_t kMenuPaletteOffset = 81920;
constexpr uint32_t kMenuPictureOffset = 82688;
constexpr uint32_t kLetterPaletteOffset = 146688;
constexpr uint32_t kLetterPictureOffset = 147456;
constexpr uint32_t kResourceFileBytes = 211456;
constexpr uint32_t kPaletteBytesRead = 600;  // entries 0-199 of a 768-byte slot
constexpr uint32_t kPictureBytes = 64000;    // 640 x 100, the header rows

// What is wrong with "Datafile.qbx" in the drive's root (missing, unreadable or shorter than its
// blocks), as one line naming the file and the host folder it was looked for in; "" when nothing.
std::string ResourceFileProblem();
void OpenResourceFile();  // opens "Datafile.qbx" read-only for the whole run
void CloseResourceFile();
void LoadFont(uint8_t index);             // ActiveFont := font index (0-19)
void LoadScreenPalette(uint32_t offset);  // DAC entries 0-199 := the palette block
void LoadScreenPicture(uint32_t offset);  // pixel rows 0-99 := the picture; bank 0 selected
void ShowLetterBackground();              // cleared screen, letter palette and picture

}  // namespace shell
