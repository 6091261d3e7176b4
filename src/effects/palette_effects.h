// Palette animation: star colour ramps, the pulsing selection bar, the rotating gold shades.
#pragma once

#include <cstdint>

namespace effects {

enum class StarHue : uint8_t { kCyan, kMagenta, kAmber };

extern uint8_t GlowLevel;
extern int8_t GlowStep;

void StarRamp(StarHue hue);
void PulseGlow();
void RotatePalette();

}  // namespace effects
