// A font's 256 glyphs as one picture, for web pages that draw a page's characters in the letter's
// own font: a band of 16 x 16 glyphs (128 x 256 pixels) for each pair of colours.
#pragma once

#include <cstdint>
#include <vector>

namespace host_tools {

constexpr int kSheetWidth = 128;
constexpr int kBandHeight = 256;

struct GlyphBand {
  uint32_t ink = 0;         // 0x00RRGGBB of the glyphs' set pixels
  uint32_t background = 0;  // and of the others
};

// Glyph c of band b stands at x = 8 (c mod 16), y = 256 b + 16 (c / 16). font: 4,096 bytes,
// 16 row bytes a glyph, bit 7 leftmost. Returns the sheet as PNG bytes, empty when it cannot.
std::vector<uint8_t> GlyphSheetPng(const std::vector<uint8_t>& font,
                                   const std::vector<GlyphBand>& bands);

}  // namespace host_tools
