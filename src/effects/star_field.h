// The star field flying behind every interactive screen.
#pragma once

void SetUpStarField();  // fills the star tables (start-up, after the generator is seeded)
void StarFieldStep();   // one frame: every star one depth unit nearer, erased and redrawn
void EraseStars();      // takes every star's last pixel off the screen
