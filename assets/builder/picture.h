// The data file's pictures: 640 x 100 pixels of palette indices with a 200-entry palette of 6-bit
// components, and the PNG import (quantised to colours 1-199) and export around them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qbx {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 100;
constexpr int kPicturePixels = kPictureWidth * kPictureHeight;
constexpr int kPictureColours = 200;  // entry 0 black, 1-199 the picture's own

struct Rgb6 {  // one DAC entry, each component 0-63
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb6&) const = default;
};

struct Picture {
  std::array<uint8_t, kPicturePixels> pixels{};  // row-major palette indices, 0-199
  std::array<Rgb6, kPictureColours> palette{};   // entry 0 stays black
};

// A true-colour image, 8 bits per component, row-major RGB.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

struct PictureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a PNG (any colour type; transparency counts as the black background). Throws
// PictureError with a message naming the file.
RgbImage ReadPng(const std::filesystem::path& path);
void WritePng(const std::filesystem::path& path, const RgbImage& image);

// Makes a picture from a 640 x 100 image: pixels that are black at 6-bit precision take index 0;
// the other colours are reduced by median cut to at most 199 and take indices 1-199. The same
// image always gives the same picture. Throws PictureError for any other size.
Picture QuantisePicture(const RgbImage& image);

// The picture as the screen shows it (6-bit components widened to 8 bits).
RgbImage RenderPicture(const Picture& picture);

uint8_t Widen6(uint8_t component);  // 0-63 to 0-255

}  // namespace qbx
