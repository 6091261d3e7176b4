// Drawing the glyph sheet and packing it as PNG (through a temporary file, as the platform's
// PNG writer writes files).
#include "host_tools/letter/glyph_sheet.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "host_tools/letter/replay_drive.h"
#include "platform/support/frame_renderer.h"

namespace host_tools {

// Paints the glyph rows into a pixel buffer, one band for each colour pair, then has the PNG
// writer write it to a temporary file whose bytes are read back. A short font, no bands, or a
// failure on the way gives an empty vector.
std::vector<uint8_t> GlyphSheetPng(const std::vector<uint8_t>& font,
                                   const std::vector<GlyphBand>& bands) {
  if (font.size() < 256 * 16 || bands.empty()) return {};
  const int height = kBandHeight * static_cast<int>(bands.size());
  std::vector<uint32_t> pixels(static_cast<size_t>(kSheetWidth) * height);
  for (size_t b = 0; b < bands.size(); ++b)
    for (int code = 0; code < 256; ++code)
      for (int row = 0; row < 16; ++row) {
        const uint8_t bits = font[16 * code + row];
        // Code 65 in band 1 has column 65 % 16 = 1 and glyph row 65 / 16 = 4, so it starts at x =
        // 8, y = 256 + 64 = 320.
        const size_t y = kBandHeight * b + 16 * (code / 16) + row;
        for (int j = 0; j < 8; ++j)
          pixels[y * kSheetWidth + 8 * (code % 16) + j] =
              (bits & (0x80 >> j)) ? bands[b].ink : bands[b].background;
      }
  std::error_code error;
  std::string path =
      (std::filesystem::temp_directory_path(error) / "quillbox-glyphs-XXXXXX").string();
  // mkstemp creates the file and writes its unique name over the X's in path, which the PNG writer
  // then opens by name.
  const int file = ::mkstemp(path.data());
  if (error || file < 0) return {};
  ::close(file);
  const bool written = platform::WritePng(path.c_str(), pixels.data(), kSheetWidth, height);
  std::vector<uint8_t> png =
      written ? ReadWholeFile(path).value_or(std::vector<uint8_t>{}) : std::vector<uint8_t>{};
  std::filesystem::remove(path, error);
  return png;
}

}  // namespace host_tools
