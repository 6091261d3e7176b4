#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "assets/builder/datafile.h"
#include "assets/builder/default_content.h"
#include "assets/builder/rom_font_source.h"

namespace qbx {
namespace {

bool Blank(const Glyph& g) {
  for (uint8_t row : g) {
    if (row) return false;
  }
  return true;
}

TEST(DefaultFonts, EveryFontIsCompleteOverCodePage437) {
  for (int slot = 0; slot < kFontSlots; ++slot) {
    const Font font = DefaultFont(slot);
    for (int code = 0; code < kGlyphCount; ++code) {
      const bool may_be_blank = code == 0 || code == 32 || code == 255;
      if (!may_be_blank) {
        EXPECT_FALSE(Blank(font.glyphs[static_cast<size_t>(code)]))
            << kFontNames[static_cast<size_t>(slot)] << " code " << code;
      }
    }
    EXPECT_TRUE(Blank(font.glyphs[32])) << kFontNames[static_cast<size_t>(slot)];
  }
}

TEST(DefaultFonts, TwentyDistinctFaces) {
  std::vector<std::array<uint8_t, kFontBytes>> bytes;
  for (int slot = 0; slot < kFontSlots; ++slot) bytes.push_back(DefaultFont(slot).Bytes());
  for (int a = 0; a < kFontSlots; ++a) {
    for (int b = a + 1; b < kFontSlots; ++b) {
      // Distinct in their letters, not only in a stray symbol.
      int differing = 0;
      for (int c = 'A'; c <= 'z'; ++c) {
        differing += !std::equal(bytes[a].begin() + c * 16, bytes[a].begin() + c * 16 + 16,
                                 bytes[b].begin() + c * 16);
      }
      EXPECT_GT(differing, 20) << kFontNames[static_cast<size_t>(a)] << " / "
                               << kFontNames[static_cast<size_t>(b)];
    }
  }
}

TEST(DefaultPictures, UseColours1To199OverBlack) {
  for (const Picture& picture : {DefaultMenuPicture(), DefaultLetterPicture()}) {
    EXPECT_EQ(picture.palette[0], Rgb6{});
    int coloured = 0;
    for (uint8_t index : picture.pixels) {
      ASSERT_LE(index, 199);
      coloured += index != 0;
    }
    EXPECT_GT(coloured, 2000);
  }
}

TEST(DefaultFile, BuildOutputIsTheDefaultContent) {
  std::ifstream in(std::string(QUILLBOX_BINARY_DIR) + "/Datafile.qbx", std::ios::binary);
  ASSERT_TRUE(in) << "the build makes Datafile.qbx next to the program";
  const std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  Datafile file;
  for (int slot = 0; slot < kFontSlots; ++slot)
    file.fonts[static_cast<size_t>(slot)] = DefaultFont(slot);
  file.menu = DefaultMenuPicture();
  file.letter = DefaultLetterPicture();
  EXPECT_EQ(built, EncodeDatafile(file));
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

TEST(RomFont, CommittedTableIsWhatTheBuilderGenerates) {
  std::ifstream in(std::string(QUILLBOX_SOURCE_DIR) + "/src/platform/devices/rom_font.cpp");
  ASSERT_TRUE(in);
  const std::string committed((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  EXPECT_EQ(committed, RomFontSource(RomFace()))
      << "regenerate with: qbx-datafile rom-font src/platform/devices/rom_font.cpp";
}

}  // namespace
}  // namespace qbx
