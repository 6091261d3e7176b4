// The window's picture, rendered row by row where video memory or the colours it uses changed.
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
  const uint8_t* bytes = video.memory().data();
  if (!graphics || !graphics_) {
    RenderFrame(video, dac, frame, pixels_.data());
    std::fill(rows_.begin(), rows_.end(), true);
    std::copy(table.begin(), table.end(), dac_.begin());
    colours_ = MonitorColours(table);
    std::memcpy(memory_.data(), bytes, memory_.size());
    graphics_ = graphics;
    return;
  }
  // A palette effect changes a few entries: only the rows that use one of them look different.
  std::array<bool, 256> recoloured{};
  bool anyRecoloured = false;
  for (size_t i = 0; i < 256; ++i) {
    recoloured[i] = !std::equal(&table[i * 3], &table[i * 3 + 3], &dac_[i * 3]);
    anyRecoloured = anyRecoloured || recoloured[i];
  }
  if (anyRecoloured) {
    std::copy(table.begin(), table.end(), dac_.begin());
    colours_ = MonitorColours(table);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    const size_t at = static_cast<size_t>(y) * kScreenWidth;
    bool changed = std::memcmp(bytes + at, memory_.data() + at, kScreenWidth) != 0;
    if (!changed && anyRecoloured)
      changed = std::any_of(bytes + at, bytes + at + kScreenWidth,
                            [&](uint8_t b) { return recoloured[b]; });
    rows_[static_cast<size_t>(y)] = changed;
    if (!changed) continue;
    std::memcpy(memory_.data() + at, bytes + at, kScreenWidth);
    for (size_t x = at; x < at + kScreenWidth; ++x) pixels_[x] = colours_[bytes[x]];
  }
}

}  // namespace platform
