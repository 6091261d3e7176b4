#include "assets/builder/sheet.h"

#include <algorithm>
#include <cstdio>

namespace qbx {
namespace {

constexpr int kColumns = 100;
constexpr int kLinesPerFont = 4;
constexpr int kGap = 8;

struct Canvas {
  RgbImage image;
  void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = &image.rgb[3 * (static_cast<size_t>(y) * image.width + x)];
    p[0] = r, p[1] = g, p[2] = b;
  }
  void Text(const Font& font, int column, int y, const std::string& codes, uint8_t r, uint8_t g,
            uint8_t b) {
    for (size_t i = 0; i < codes.size(); ++i) {
      const Glyph& glyph = font.glyphs[static_cast<uint8_t>(codes[i])];
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int bit = 0; bit < kGlyphWidth; ++bit) {
          if (glyph[row] & (0x80 >> bit)) {
            Put((column + static_cast<int>(i)) * kGlyphWidth + bit, y + row, r, g, b);
          }
        }
      }
    }
  }
};

std::string Range(int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(c));
  return s;
}

RgbImage Enlarge(const RgbImage& small, int scale) {
  if (scale <= 1) return small;
  RgbImage big{small.width * scale, small.height * scale, {}};
  big.rgb.resize(static_cast<size_t>(big.width) * big.height * 3);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      const uint8_t* from =
          &small.rgb[3 * (static_cast<size_t>(y / scale) * small.width + x / scale)];
      std::copy_n(from, 3, &big.rgb[3 * (static_cast<size_t>(y) * big.width + x)]);
    }
  }
  return big;
}

}  // namespace

RgbImage DrawFontSheet(const std::vector<std::pair<std::string, Font>>& fonts,
                       const std::vector<const Picture*>& pictures, int scale) {
  const int font_rows = static_cast<int>(fonts.size()) * (kLinesPerFont * kGlyphHeight + kGap);
  const int picture_rows = static_cast<int>(pictures.size()) * (kPictureHeight + kGap);
  Canvas canvas{{kColumns * kGlyphWidth, font_rows + picture_rows + kGap, {}}};
  canvas.image.rgb.assign(static_cast<size_t>(canvas.image.width) * canvas.image.height * 3, 24);
  int y = kGap / 2;
  for (size_t i = 0; i < fonts.size(); ++i) {
    const auto& [name, font] = fonts[i];
    char label[64];
    std::snprintf(label, sizeof label, "%2zu %-9s", i, name.c_str());
    canvas.Text(font, 0, y, label, 255, 220, 120);
    canvas.Text(font, 13, y, "The quick brown fox jumps over the lazy dog. Dear Anna, thank you!",
                255, 255, 255);
    canvas.Text(font, 0, y + 16,
                "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 " +
                    Range(0x21, 0x2F) + Range(0x3A, 0x40) + Range(0x5B, 0x60) + Range(0x7B, 0x7E),
                220, 240, 255);
    canvas.Text(font, 0, y + 32, Range(0x01, 0x1F) + Range(0x7F, 0x7F) + " " + Range(0x80, 0xAF),
                200, 255, 200);
    canvas.Text(font, 0, y + 48, Range(0xB0, 0xDF) + " " + Range(0xE0, 0xFE), 255, 200, 200);
    y += kLinesPerFont * kGlyphHeight + kGap;
  }
  for (const Picture* picture : pictures) {
    const RgbImage shown = RenderPicture(*picture);
    for (int py = 0; py < kPictureHeight; ++py) {
      for (int px = 0; px < kPictureWidth; ++px) {
        const uint8_t* c = &shown.rgb[3 * (static_cast<size_t>(py) * kPictureWidth + px)];
        canvas.Put(px, y + py, c[0], c[1], c[2]);
      }
    }
    y += kPictureHeight + kGap;
  }
  return Enlarge(canvas.image, scale);
}

RgbImage DrawDatafileSheet(const Datafile& file, int scale) {
  std::vector<std::pair<std::string, Font>> fonts;
  for (int i = 0; i < kFontSlots; ++i) {
    fonts.emplace_back(kFontNames[static_cast<size_t>(i)], file.fonts[static_cast<size_t>(i)]);
  }
  return DrawFontSheet(fonts, {&file.menu, &file.letter}, scale);
}

}  // namespace qbx
