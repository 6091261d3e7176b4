// The window's picture, rendered row by row where video memory or the colours it uses changed.
#include "platform/hosts/sdl/frame_source.h"

#include <algorithm>
#include <cstring>

#include "platform/devices/dac.h"
#include "platform/devices/video.h"
#include "platform/support/frame_renderer.h"

namespace platform {

namespace {
void NoteColours(const uint8_t* row, std::array<uint64_t, 4>& set) {
  set = {};
  for (int x = 0; x < kScreenWidth; ++x) set[row[x] >> 6] |= uint64_t{1} << (row[x] & 63);
}
}  // namespace

FrameSource::FrameSource()
    : pixels_(kFramePixels),
      rows_(kScreenHeight, true),
      memory_(kFramePixels),
      rowColours_(kScreenHeight) {}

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
    if (graphics) {
      for (int y = 0; y < kScreenHeight; ++y)
        NoteColours(bytes + static_cast<size_t>(y) * kScreenWidth,
                    rowColours_[static_cast<size_t>(y)]);
    }
    return;
  }
  // A palette effect changes a few entries: only the rows that use one of them look different.
  ColourSet recoloured{};
  bool anyRecoloured = false;
  for (size_t i = 0; i < 256; ++i) {
    if (std::equal(&table[i * 3], &table[i * 3 + 3], &dac_[i * 3])) continue;
    recoloured[i >> 6] |= uint64_t{1} << (i & 63);
    anyRecoloured = true;
  }
  if (anyRecoloured) {
    std::copy(table.begin(), table.end(), dac_.begin());
    colours_ = MonitorColours(table);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    const size_t at = static_cast<size_t>(y) * kScreenWidth;
    ColourSet& used = rowColours_[static_cast<size_t>(y)];
    bool recolour = false;
    for (size_t w = 0; w < used.size() && anyRecoloured; ++w)
      recolour = recolour || (used[w] & recoloured[w]) != 0;
    if (recolour) {
      std::memcpy(memory_.data() + at, bytes + at, kScreenWidth);
      NoteColours(bytes + at, used);
      for (size_t x = at; x < at + kScreenWidth; ++x) pixels_[x] = colours_[bytes[x]];
      rows_[static_cast<size_t>(y)] = true;
      continue;
    }
    // Otherwise only the runs of eight bytes that changed (a star that moved) are drawn again;
    // the row's colours then hold the new ones too, the old ones until the row is redrawn whole.
    bool changed = false;
    for (size_t x = at; x < at + kScreenWidth; x += 8) {
      uint64_t now = 0, before = 0;
      std::memcpy(&now, bytes + x, 8);
      std::memcpy(&before, memory_.data() + x, 8);
      if (now == before) continue;
      changed = true;
      std::memcpy(memory_.data() + x, &now, 8);
      for (size_t i = x; i < x + 8; ++i) {
        pixels_[i] = colours_[bytes[i]];
        used[bytes[i] >> 6] |= uint64_t{1} << (bytes[i] & 63);
      }
    }
    rows_[static_cast<size_t>(y)] = changed;
  }
}

}  // namespace platform
