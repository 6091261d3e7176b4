// An 8 x 16 bitmap font of 256 glyphs in code page 437 order, the unit of the data file, and the
// importers that make one from PSF (versions 1 and 2, plain or gzip), BDF and TrueType/OpenType.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qbx {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kGlyphCount = 256;
constexpr int kFontBytes = kGlyphCount * kGlyphHeight;

using Glyph = std::array<uint8_t, kGlyphHeight>;  // one byte per row, bit 7 the leftmost pixel

struct Font {
  std::array<Glyph, kGlyphCount> glyphs{};
  std::bitset<kGlyphCount> present;  // glyphs the source really had (blank ones included)

  std::array<uint8_t, kFontBytes> Bytes() const;
  static Font FromBytes(const uint8_t* bytes);  // 4,096 bytes; every glyph marked present
};

// Every importer throws ImportError with a message naming the file when it cannot read it.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// PSF 1 or 2, optionally gzip-compressed. With a Unicode table the glyphs are placed by the
// characters they show; without one the glyph order is taken as code page 437.
Font ImportPsf(const std::vector<uint8_t>& data, const std::string& name);
// BDF: ISO 10646 and ISO 8859-1 encodings by character, any other registry as PC codes.
Font ImportBdf(const std::string& text, const std::string& name);
// TrueType/OpenType through FreeType: from the face's own 8 x 16 bitmap strike when it has one,
// else rasterised without smoothing into 8 x 16 cells on one common baseline, at the largest
// size where the face's height fits 16 rows and its widest letter fits 8 columns.
Font ImportOutline(const std::filesystem::path& path);

// Picks the importer from the file's contents (PSF magic, "STARTFONT", else FreeType).
Font ImportFontFile(const std::filesystem::path& path);

// Reads a whole file, undoing gzip compression when the file has it.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// PSF 2 with a Unicode table, so other tools see the glyphs as the characters they show.
std::vector<uint8_t> EncodePsf2(const Font& font);

}  // namespace qbx
