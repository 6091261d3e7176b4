// The star field flying behind every interactive screen: 251 stars out of the vanishing point
// (320, 250) towards the viewer, drawn in the star colours 216-248 below the header picture.
#pragma once

#include <cstdint>

namespace effects {

constexpr int kStarCount = 251;
constexpr int kRespawnEntries = 1003;  // entries 0-1,001 filled at set-up; 1,002 stays 0

// Per star: world position (scaled by 100), depth (1-512 while shown), this frame's and the last
// drawn screen position ((0, 0) before a star's first step).
extern int16_t StarX[kStarCount];
extern int16_t StarY[kStarCount];
extern int16_t StarZ[kStarCount];
extern uint16_t ScreenX[kStarCount];
extern uint16_t ScreenY[kStarCount];
extern uint16_t OldX[kStarCount];
extern uint16_t OldY[kStarCount];
// Horizontal and vertical start values, read one entry further per respawn.
extern int16_t RespawnTable[kRespawnEntries];
extern uint16_t RespawnCursor;
extern uint8_t StarColour;  // colour of the star being stepped

void SetUpStarField();    // fills the star tables (start-up, after the generator is seeded)
void StarFieldStep();     // one frame: every star one depth unit nearer, erased and redrawn
void EraseStars();        // takes every star's last pixel off the screen
void RespawnStar(int i);  // star i starts again far away (used by StarFieldStep)

// One pass of an interactive screen's frame: the star field's step, the wait for the retrace,
// then the key of this frame ((0, 0) when none is waiting).
void NextFrameKey(uint8_t& scan, uint8_t& character);

}  // namespace effects
