// What the three letter screens share: their background and title, the palette rotation of every
// fifth frame and the recording loop of the composer and the appender.
#pragma once

#include <cstdint>
#include <string_view>

#include "effects/palette_effects.h"
#include "platform/pc.h"

namespace letters {

// The letter background, the star ramp in hue, optionally the area below the header cleared, and
// the title on row 7 in the title colour.
void ShowLetterScreen(effects::StarHue hue, bool clearBelowHeader, uint8_t titleColumn,
                      std::string_view title);

// One frame's palette step: RotatePalette on every fifth call.
void RotationStep(uint8_t& counter);

// Starts a fresh page and records every key into file (written through before the next key is
// taken) while the page shows its effect, until Esc. A failed write is reported once on row 8
// and recording stops; editing goes on.
void RecordLetter(pc::FileHandle file);

// Frames of star field until a space is typed.
void WaitForSpace();

}  // namespace letters
