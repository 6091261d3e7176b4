// Palette animation: the effects change DAC entries and never touch a pixel.
#include "effects/palette_effects.h"

#include "screen/dac.h"

namespace effects {

uint8_t GlowLevel = 0;
int8_t GlowStep = 0;

namespace {
constexpr uint8_t kFirstStarColour = 216, kLastStarColour = 248;
constexpr uint8_t kBarColour = 200;
constexpr uint8_t kFirstGold = 249, kLastGold = 255;
constexpr uint8_t kGlowHigh = 35, kGlowLow = 15;

void WriteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  screen::SetDacWriteIndex(index);
  screen::WriteDac(r);
  screen::WriteDac(g);
  screen::WriteDac(b);
}

struct Rgb {
  uint8_t r, g, b;
};

Rgb ReadEntry(uint8_t index) {
  screen::SetDacReadIndex(index);
  const uint8_t r = screen::ReadDac();
  const uint8_t g = screen::ReadDac();
  const uint8_t b = screen::ReadDac();
  return {r, g, b};
}
}  // namespace

void StarRamp(StarHue hue) {
  for (unsigned k = kFirstStarColour; k <= kLastStarColour; ++k) {
    // For entry 248 this wraps to 255, which the DAC keeps as 63: the farthest stars are bright.
    const unsigned v = static_cast<uint8_t>(63 - 2 * (k - kFirstStarColour));
    const auto index = static_cast<uint8_t>(k);
    switch (hue) {
      case StarHue::kCyan:
        WriteEntry(index, 0, static_cast<uint8_t>(v), static_cast<uint8_t>(v));
        break;
      case StarHue::kMagenta:
        WriteEntry(index, static_cast<uint8_t>(v), 0, static_cast<uint8_t>(3 * v / 7));
        break;
      case StarHue::kAmber:
        WriteEntry(index, static_cast<uint8_t>(v), static_cast<uint8_t>(4 * v / 5), 0);
        break;
    }
  }
}

void PulseGlow() {
  WriteEntry(kBarColour, GlowLevel, 0, GlowLevel);
  GlowLevel = static_cast<uint8_t>(GlowLevel + GlowStep);
  if (GlowLevel > kGlowHigh || GlowLevel < kGlowLow) GlowStep = static_cast<int8_t>(-GlowStep);
}

void RotatePalette() {
  const Rgb kept = ReadEntry(kFirstGold);
  for (unsigned i = kFirstGold; i < kLastGold; ++i) {
    const Rgb next = ReadEntry(static_cast<uint8_t>(i + 1));
    WriteEntry(static_cast<uint8_t>(i), next.r, next.g, next.b);
  }
  WriteEntry(kLastGold, kept.r, kept.g, kept.b);
  WriteEntry(kBarColour, kept.r, kept.g, kept.b);
}

}  // namespace effects
