// The picture of one frame: 640 x 400 colour indices and the 256 colours the monitor shows for
// them, optionally without the star field, and written as a PNG at a whole-number scale.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/headless/headless_run.h"

namespace host_tools {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 400;

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPictureWidth * kPictureHeight);
  std::array<uint32_t, 256> colours{};  // 0x00RRGGBB
};

// The frame's picture. noStars: star pixels (colours 216-248) show the page's background, which
// is what lies under every star.
void TakePicture(const platform::FrameView& view, bool noStars, Picture& picture);

// Writes the picture as an RGB PNG, each pixel scale x scale; false when it cannot be written.
bool WritePicturePng(const std::string& path, const Picture& picture, int scale);

}  // namespace host_tools
