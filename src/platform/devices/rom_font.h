// The video BIOS's 8 x 16 character set, drawn in the text mode: glyph c is bytes 16c .. 16c+15,
// one row each, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

namespace platform {
extern const uint8_t kRomFont8x16[4096];
}  // namespace platform
