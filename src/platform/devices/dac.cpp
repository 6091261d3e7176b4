// The DAC's table and its two auto-incrementing indexes.
#include "platform/devices/dac.h"

namespace platform {

namespace {
std::array<uint8_t, 768> BuildDefaultPalette() {
  std::array<uint8_t, 768> p{};
  auto set = [&p](int i, uint8_t r, uint8_t g, uint8_t b) {
    p[i * 3] = r;
    p[i * 3 + 1] = g;
    p[i * 3 + 2] = b;
  };
  // The 16 text colours.
  for (int i = 0; i < 16; ++i) {
    const uint8_t hi = (i & 8) ? 0x15 : 0;
    uint8_t r = ((i & 4) ? 0x2A : 0) + hi;
    uint8_t g = ((i & 2) ? 0x2A : 0) + hi;
    uint8_t b = ((i & 1) ? 0x2A : 0) + hi;
    if (i == 6) g = 0x15;  // brown, not dark yellow
    set(i, r, g, b);
  }
  constexpr uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                 0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i) set(16 + i, kGrey[i], kGrey[i], kGrey[i]);
  // Nine rings of 24 hues: three brightnesses, each at high, medium and low saturation.
  constexpr uint8_t kLevels[9][5] = {{0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
                                     {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
                                     {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
                                     {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
                                     {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  // Level indexes (r, g, b) around the ring: blue, magenta, red, yellow, green, cyan.
  constexpr uint8_t kRing[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  for (int group = 0; group < 9; ++group)
    for (int h = 0; h < 24; ++h)
      set(32 + group * 24 + h, kLevels[group][kRing[h][0]], kLevels[group][kRing[h][1]],
          kLevels[group][kRing[h][2]]);
  return p;  // 248-255 stay black
}
}  // namespace

const std::array<uint8_t, 768>& DefaultVgaPalette() {
  static const std::array<uint8_t, 768> palette = BuildDefaultPalette();
  return palette;
}

Dac::Dac() {
  LoadDefaultPalette();
}

void Dac::LoadDefaultPalette() {
  table_ = DefaultVgaPalette();
}

void Dac::SetEntry(uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
  table_[entry * 3] = r & 0x3F;
  table_[entry * 3 + 1] = g & 0x3F;
  table_[entry * 3 + 2] = b & 0x3F;
}

uint8_t Dac::Read8(uint16_t port) {
  if (port == 0x3C9) {
    const uint8_t v = table_[readPos_];
    readPos_ = static_cast<uint16_t>((readPos_ + 1) % 768);
    return v;
  }
  if (port == 0x3C8) return writeIndex_;
  return 0x00;  // 3C7h: DAC state (the last index written was a read index)
}

void Dac::Write8(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C7:
      readPos_ = static_cast<uint16_t>(value * 3);
      break;
    case 0x3C8:
      writeIndex_ = value;
      writePos_ = static_cast<uint16_t>(value * 3);
      break;
    case 0x3C9:
      table_[writePos_] = value & 0x3F;
      writePos_ = static_cast<uint16_t>((writePos_ + 1) % 768);
      writeIndex_ = static_cast<uint8_t>(writePos_ / 3);
      break;
    default:
      break;
  }
}

}  // namespace platform
