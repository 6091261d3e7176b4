#include <gtest/gtest.h>

#include "assets/builder/datafile.h"

namespace qbx {
namespace {

Datafile Marked() {
  Datafile file;
  for (int i = 0; i < kFontSlots; ++i) {
    auto& font = file.fonts[static_cast<size_t>(i)];
    font.glyphs[0][0] = static_cast<uint8_t>(0xA0 + i);     // first byte of the block
    font.glyphs[255][15] = static_cast<uint8_t>(0x50 + i);  // last byte of the block
  }
  file.menu.palette[0] = {9, 9, 9};  // entry 0 is always written black
  file.menu.palette[1] = {1, 2, 3};
  file.menu.palette[199] = {61, 62, 63};
  file.menu.pixels.front() = 7;
  file.menu.pixels.back() = 8;
  file.letter.palette[1] = {4, 5, 6};
  file.letter.palette[199] = {63, 0, 63};
  file.letter.pixels.front() = 9;
  file.letter.pixels.back() = 199;
  return file;
}

TEST(DatafileLayout, BlocksSitAtTheirOffsets) {
  const std::vector<uint8_t> bytes = EncodeDatafile(Marked());
  ASSERT_EQ(bytes.size(), 211456u);
  for (int i = 0; i < kFontSlots; ++i) {
    EXPECT_EQ(bytes[4096u * i], 0xA0 + i) << "font " << i;
    EXPECT_EQ(bytes[4096u * i + 4095], 0x50 + i) << "font " << i;
  }
  EXPECT_EQ(4096u * 19 + 4095, 81919u);  // font 19 ends right before the menu palette

  struct Slot {
    uint32_t palette, picture;
    std::array<uint8_t, 3> first, last;
    uint8_t first_pixel, last_pixel;
  };
  for (const Slot& s : {Slot{81920, 82688, {1, 2, 3}, {61, 62, 63}, 7, 8},
                        Slot{146688, 147456, {4, 5, 6}, {63, 0, 63}, 9, 199}}) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bytes[s.palette + k], 0) << "entry 0 is black";
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bytes[s.palette + 3 + k], s.first[k]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bytes[s.palette + 597 + k], s.last[k]);
    for (uint32_t k = 600; k < 768; ++k) EXPECT_EQ(bytes[s.palette + k], 0) << k;
    EXPECT_EQ(bytes[s.picture], s.first_pixel);
    EXPECT_EQ(bytes[s.picture + 63999], s.last_pixel);
  }
  EXPECT_EQ(82688u + 64000, 146688u);
  EXPECT_EQ(147456u + 64000, 211456u);
}

TEST(DatafileLayout, DecodeReadsBackWhatEncodeWrote) {
  const Datafile file = Marked();
  const Datafile back = DecodeDatafile(EncodeDatafile(file));
  for (int i = 0; i < kFontSlots; ++i) {
    EXPECT_EQ(back.fonts[static_cast<size_t>(i)].Bytes(),
              file.fonts[static_cast<size_t>(i)].Bytes());
  }
  EXPECT_EQ(back.menu.pixels, file.menu.pixels);
  EXPECT_EQ(back.letter.palette[199], file.letter.palette[199]);
  EXPECT_EQ(back.menu.palette[0], Rgb6{});
}

TEST(DatafileLayout, ShortFileReadsAsZeroPastItsEnd) {
  std::vector<uint8_t> bytes = EncodeDatafile(Marked());
  bytes.resize(4096 * 3 + 10);  // cut inside font 3
  const Datafile back = DecodeDatafile(bytes);
  EXPECT_EQ(back.fonts[2].glyphs[0][0], 0xA2);
  EXPECT_EQ(back.fonts[3].glyphs[0][0], 0xA3);
  EXPECT_EQ(back.fonts[3].glyphs[255][15], 0);
  EXPECT_EQ(back.fonts[19].glyphs[0][0], 0);
  EXPECT_EQ(back.letter.pixels.back(), 0);
  EXPECT_NO_THROW(DecodeDatafile({}));
}

}  // namespace
}  // namespace qbx
