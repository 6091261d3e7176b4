// The layout of the resource data file: twenty fonts, then the menu and letter-screen palettes
// and pictures at fixed offsets, with no header; and its writing and reading.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/builder/font.h"
#include "assets/builder/picture.h"

namespace qbx {

constexpr int kFontSlots = 20;
constexpr uint32_t kFontOffset(int index) {
  return 4096u * static_cast<uint32_t>(index);
}
constexpr uint32_t kMenuPaletteAt = 81920;
constexpr uint32_t kMenuPictureAt = 82688;
constexpr uint32_t kLetterPaletteAt = 146688;
constexpr uint32_t kLetterPictureAt = 147456;
constexpr uint32_t kPaletteSlotBytes = 768;  // 600 used: entries 0-199, the rest zero
constexpr uint32_t kDatafileBytes = 211456;

// The names the charset chooser shows, in slot order.
extern const std::array<const char*, kFontSlots> kFontNames;

struct Datafile {
  std::array<Font, kFontSlots> fonts{};
  Picture menu;
  Picture letter;
};

std::vector<uint8_t> EncodeDatafile(const Datafile& file);
// Reads the blocks back; a file shorter than the layout reads as zero beyond its end.
Datafile DecodeDatafile(const std::vector<uint8_t>& bytes);

}  // namespace qbx
