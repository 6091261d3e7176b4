// Taking a frame's picture and writing it as PNG.
#include "host_tools/letter/letter_picture.h"

#include <algorithm>

#include "platform/support/frame_renderer.h"

namespace host_tools {

namespace {
constexpr uint8_t kFirstStarColour = 216, kLastStarColour = 248;
}  // namespace

void TakePicture(const platform::FrameView& view, bool noStars, Picture& picture) {
  std::copy_n(view.video, picture.pixels.size(), picture.pixels.begin());
  picture.colours = platform::MonitorColours(*view.dac);
  if (!noStars) return;
  for (uint8_t& p : picture.pixels)
    if (p >= kFirstStarColour && p <= kLastStarColour) p = 0;
}

bool WritePicturePng(const std::string& path, const Picture& picture, int scale) {
  const int width = kPictureWidth * scale;
  const int height = kPictureHeight * scale;
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = picture.pixels.data() + (y / scale) * kPictureWidth;
    uint32_t* row = rgb.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = picture.colours[source[x / scale]];
  }
  return platform::WritePng(path.c_str(), rgb.data(), width, height);
}

}  // namespace host_tools
