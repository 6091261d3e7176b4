#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "assets/builder/picture.h"

namespace qbx {
namespace {

RgbImage Image(const std::function<std::array<uint8_t, 3>(int x, int y)>& colour) {
  RgbImage image{kPictureWidth, kPictureHeight, {}};
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const auto c = colour(x, y);
      image.rgb.insert(image.rgb.end(), c.begin(), c.end());
    }
  }
  return image;
}

std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".png");
}

TEST(Quantise, ManyColoursFitIndices1To199AndBlackIsZero) {
  // A full-spectrum image of thousands of colours, with a black stripe and near-black pixels.
  const RgbImage image = Image([](int x, int y) -> std::array<uint8_t, 3> {
    if (x < 8) return {0, 0, 0};
    if (x < 16) return {3, 2, 1};  // black at six bits
    return {static_cast<uint8_t>(x * 255 / 639), static_cast<uint8_t>(y * 255 / 99),
            static_cast<uint8_t>((x ^ y) & 0xFF)};
  });
  const Picture picture = QuantisePicture(image);
  std::set<int> used;
  for (int i = 0; i < kPicturePixels; ++i) {
    const int x = i % kPictureWidth;
    const uint8_t index = picture.pixels[static_cast<size_t>(i)];
    if (x < 16)
      EXPECT_EQ(index, 0) << x;
    else
      ASSERT_GE(index, 1) << x;
    ASSERT_LE(index, 199);
    used.insert(index);
  }
  EXPECT_GT(used.size(), 150u);  // the colours are spread over the palette, not a few entries
  EXPECT_EQ(picture.palette[0], Rgb6{});
  for (const Rgb6& c : picture.palette) ASSERT_TRUE(c.r < 64 && c.g < 64 && c.b < 64);
  // Each pixel's colour stays near its original.
  const RgbImage back = RenderPicture(picture);
  int worst = 0;
  for (size_t i = 0; i < back.rgb.size(); ++i)
    worst = std::max(worst, std::abs(back.rgb[i] - image.rgb[i]));
  EXPECT_LT(worst, 80);
  EXPECT_EQ(QuantisePicture(image).pixels, picture.pixels);  // the same on every build
}

TEST(Quantise, FewColoursAreKeptExactly) {
  const RgbImage image = Image([](int x, int) -> std::array<uint8_t, 3> {
    const uint8_t v = static_cast<uint8_t>((x / 10) * 4);  // 64 greys, 0 included
    return {v, v, v};
  });
  const Picture picture = QuantisePicture(image);
  const RgbImage back = RenderPicture(picture);
  for (int x = 0; x < kPictureWidth; x += 10) {
    EXPECT_EQ(back.rgb[3 * static_cast<size_t>(x)] >> 2, x / 10 * 4 >> 2) << x;
  }
  EXPECT_EQ(picture.pixels[0], 0);
}

TEST(Quantise, OtherSizesAreRefused) {
  EXPECT_THROW(QuantisePicture(RgbImage{320, 200, std::vector<uint8_t>(320 * 200 * 3)}),
               PictureError);
  EXPECT_THROW(QuantisePicture(RgbImage{640, 100, {}}), PictureError);
}

TEST(PngFiles, WrittenPictureReadsBackAndDamageIsReported) {
  const auto path = TempPath("qbx_picture_");
  const RgbImage image = Image([](int x, int y) -> std::array<uint8_t, 3> {
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200};
  });
  WritePng(path, image);
  const RgbImage back = ReadPng(path);
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.rgb, image.rgb);
  std::filesystem::resize_file(path, 100);
  EXPECT_THROW(ReadPng(path), PictureError);
  std::filesystem::remove(path);
  EXPECT_THROW(ReadPng(path), PictureError);
}

}  // namespace
}  // namespace qbx
