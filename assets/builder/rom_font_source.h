// The C++ source of the emulated PC's text-mode character set, generated from a font.
#pragma once

#include <string>

#include "assets/builder/font.h"

namespace qbx {

// A translation unit defining platform::kRomFont8x16 with the font's 4,096 bytes.
std::string RomFontSource(const Font& font);

}  // namespace qbx
