// Stand-ins until the effects land.
#include "effects/palette_effects.h"
#include "effects/star_field.h"

uint8_t GlowLevel = 0;
int8_t GlowStep = 0;

void SetUpStarField() {}
void StarFieldStep() {}
void EraseStars() {}
void StarRamp(StarHue) {}
void PulseGlow() {}
void RotatePalette() {}
