#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "assets/builder/font.h"

namespace qbx {
namespace {

void Le32(std::vector<uint8_t>& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// PSF 1 of 256 glyphs of `height` rows; glyph g has row r = g ^ r.
std::vector<uint8_t> Psf1(int height, bool unicode_table) {
  std::vector<uint8_t> d = {0x36, 0x04, static_cast<uint8_t>(unicode_table ? 0x02 : 0x00),
                            static_cast<uint8_t>(height)};
  for (int g = 0; g < 256; ++g) {
    for (int r = 0; r < height; ++r) d.push_back(static_cast<uint8_t>(g ^ r));
  }
  if (unicode_table) {
    for (int g = 0; g < 256; ++g) {
      // Glyph 1 shows 'A', glyph 2 the light shade (PC code B0h), glyph 3 nothing we know.
      const std::vector<uint16_t> chars = g == 1   ? std::vector<uint16_t>{0x41}
                                          : g == 2 ? std::vector<uint16_t>{0x2591}
                                          : g == 3 ? std::vector<uint16_t>{0x4E00}
                                                   : std::vector<uint16_t>{};
      for (uint16_t c : chars)
        d.insert(d.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
      d.insert(d.end(), {0xFF, 0xFF});
    }
  }
  return d;
}

std::vector<uint8_t> Psf2(uint32_t width, uint32_t height, uint32_t count) {
  std::vector<uint8_t> d = {0x72, 0xB5, 0x4A, 0x86};
  const uint32_t stride = (width + 7) / 8;
  Le32(d, 0), Le32(d, 32), Le32(d, 0), Le32(d, count), Le32(d, stride * height);
  Le32(d, height), Le32(d, width);
  for (uint32_t g = 0; g < count; ++g) {
    for (uint32_t i = 0; i < stride * height; ++i) d.push_back(0xFF);
  }
  return d;
}

TEST(PsfImport, Psf1WithoutTableKeepsGlyphOrder) {
  const Font font = ImportPsf(Psf1(16, false), "fixture");
  EXPECT_EQ(font.glyphs[0x41][3], 0x41 ^ 3);
  EXPECT_EQ(font.glyphs[255][15], 255 ^ 15);
  EXPECT_TRUE(font.present.all());
}

TEST(PsfImport, UnicodeTablePlacesGlyphsByCharacter) {
  const Font font = ImportPsf(Psf1(16, true), "fixture");
  EXPECT_EQ(font.glyphs['A'][5], 1 ^ 5);
  EXPECT_EQ(font.glyphs[0xB0][5], 2 ^ 5);
  EXPECT_TRUE(font.present['A']);
  EXPECT_FALSE(font.present['B']);
  EXPECT_EQ(font.present.count(), 2u);
}

TEST(PsfImport, ShortCellsAreCentredAndTinyOnesDoubled) {
  const Font f14 = ImportPsf(Psf2(8, 14, 256), "14");
  EXPECT_EQ(f14.glyphs[7][0], 0);
  EXPECT_EQ(f14.glyphs[7][1], 0xFF);
  EXPECT_EQ(f14.glyphs[7][14], 0xFF);
  EXPECT_EQ(f14.glyphs[7][15], 0);
  const Font f8 = ImportPsf(Psf1(8, false), "8");
  for (int r = 0; r < 16; ++r) EXPECT_EQ(f8.glyphs[0x30][r], 0x30 ^ (r / 2)) << r;
  const Font wide = ImportPsf(Psf2(9, 16, 256), "9 wide");  // the ninth column is dropped
  EXPECT_EQ(wide.glyphs[9][0], 0xFF);
}

TEST(PsfImport, Psf2RoundTripsThroughItsOwnEncoder) {
  Font font;
  for (int c = 0; c < 256; ++c)
    font.glyphs[static_cast<size_t>(c)][c % 16] = static_cast<uint8_t>(c);
  const Font back = ImportPsf(EncodePsf2(font), "round trip");
  EXPECT_EQ(back.Bytes(), font.Bytes());
}

TEST(PsfImport, GzipCompressedFileIsRead) {
  const std::vector<uint8_t> plain = Psf1(16, false);
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(plain.size())) + 64);
  z_stream s{};
  ASSERT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  s.next_in = const_cast<Bytef*>(plain.data());
  s.avail_in = static_cast<uInt>(plain.size());
  s.next_out = packed.data();
  s.avail_out = static_cast<uInt>(packed.size());
  ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  packed.resize(s.total_out);
  deflateEnd(&s);
  const auto path = std::filesystem::temp_directory_path() /
                    ("qbx_font_" + std::to_string(::getpid()) + ".psf.gz");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(packed.data()),
             static_cast<std::streamsize>(packed.size()));
  const Font font = ImportFontFile(path);
  EXPECT_EQ(font.glyphs[0x41][3], 0x41 ^ 3);
  // The same file cut in half is damaged, not a shorter font.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(packed.data()),
             static_cast<std::streamsize>(packed.size() / 2));
  EXPECT_THROW(ImportFontFile(path), ImportError);
  std::filesystem::remove(path);
}

TEST(PsfImport, DamagedFilesAreRefused) {
  std::vector<uint8_t> cut = Psf1(16, false);
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> bad_sizes = Psf2(8, 16, 256);
  bad_sizes[20] = 99;  // charsize that does not match width and height
  std::vector<uint8_t> huge = Psf2(8, 16, 1);
  huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0x00;  // 65,535 glyphs promised, one given
  for (const auto& data :
       {cut, bad_sizes, huge, std::vector<uint8_t>{0x36}, std::vector<uint8_t>{1, 2, 3, 4}}) {
    EXPECT_THROW(ImportPsf(data, "bad"), ImportError);
  }
}

constexpr const char* kBdf =
    "STARTFONT 2.1\n"
    "FONT -fixture\n"
    "FONTBOUNDINGBOX 8 16 0 -4\n"
    "FONT_ASCENT 12\n"
    "FONT_DESCENT 4\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARS 3\n"
    "STARTCHAR A\nENCODING 65\nBBX 4 2 1 0\nBITMAP\nF0\n90\nENDCHAR\n"
    "STARTCHAR shade\nENCODING 9617\nBBX 8 1 0 -4\nBITMAP\nAA\nENDCHAR\n"
    "ENDFONT\n";

TEST(BdfImport, GlyphsStandOnTheBaseline) {
  const Font font = ImportBdf(kBdf, "fixture");
  // Baseline below row 11: a two-row glyph at y offset 0 fills rows 10 and 11, shifted 1 right.
  EXPECT_EQ(font.glyphs['A'][10], 0x78);
  EXPECT_EQ(font.glyphs['A'][11], 0x48);
  EXPECT_EQ(font.glyphs['A'][12], 0);
  EXPECT_EQ(font.glyphs[0xB0][15], 0xAA);  // U+2591 is PC code B0h, four rows below
  EXPECT_FALSE(font.present['B']);
}

TEST(BdfImport, PcEncodedFontsKeepTheirCodes) {
  std::string text = kBdf;
  text.replace(text.find("\"ISO10646\""), 10, "\"IBM\"");
  const Font font = ImportBdf(text, "pc");
  EXPECT_TRUE(font.present['A']);
  EXPECT_FALSE(font.present[0xB0]);  // 9617 is no PC code
}

TEST(BdfImport, DamagedFilesAreRefused) {
  EXPECT_THROW(ImportBdf("hello\n", "x"), ImportError);
  EXPECT_THROW(ImportBdf("STARTFONT 2.1\nSTARTCHAR a\nENCODING 65\nBBX 8 4 0 0\nBITMAP\nFF\n", "x"),
               ImportError);
  EXPECT_THROW(ImportBdf("STARTFONT 2.1\nSTARTCHAR a\nENCODING 65\nBITMAP\nFF\nENDCHAR\n", "x"),
               ImportError);  // a bitmap without its box
}

TEST(OutlineImport, MissingOrForeignFilesAreRefused) {
  EXPECT_THROW(ImportFontFile("/nonexistent/font.ttf"), ImportError);
  const auto path =
      std::filesystem::temp_directory_path() / ("qbx_junk_" + std::to_string(::getpid()));
  std::ofstream(path) << "not a font at all";
  EXPECT_THROW(ImportFontFile(path), ImportError);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace qbx
