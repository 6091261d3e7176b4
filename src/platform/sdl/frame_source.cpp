// The window's picture, rendered row by row where video memory changed.
#include "platform/sdl/frame_source.h"

#include <algorithm>
#include <cstring>

#include "platform/dac.h"
#include "platform/frame_renderer.h"
#include "platform/video.h"

namespace platform {

FrameSource::FrameSource()
    : pixels_(kFramePixels), rows_(kScreenHeight, true), memory_(kFramePixels) {}

void FrameSource::Render(const Video& video, const Dac& dac, uint64_t frame) {
  const bool graphics = video.mode() == VideoMode::kGraphics;
  const auto& table = dac.table();
  const bool samePalette = std::equal(table.begin(), table.end(), dac_.begin());
  const uint8_t* bytes = video.memory().data();
  if (!graphics || !graphics_ || !samePalette) {
    RenderFrame(video, dac, frame, pixels_.data());
    std::fill(rows_.begin(), rows_.end(), true);
    std::copy(table.begin(), table.end(), dac_.begin());
    colours_ = FrameColours(dac);
    std::memcpy(memory_.data(), bytes, memory_.size());
    graphics_ = graphics;
    return;
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    const size_t at = static_cast<size_t>(y) * kScreenWidth;
    const bool changed = std::memcmp(bytes + at, memory_.data() + at, kScreenWidth) != 0;
    rows_[static_cast<size_t>(y)] = changed;
    if (!changed) continue;
    std::memcpy(memory_.data() + at, bytes + at, kScreenWidth);
    for (size_t x = at; x < at + kScreenWidth; ++x) pixels_[x] = colours_[bytes[x]];
  }
}

}  // namespace platform
