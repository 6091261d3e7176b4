// The Sound Blaster player's tick: the 50 Hz timer interrupt that mixes and advances the song,
// and the state it keeps between ticks.
#pragma once

#include <cstdint>

namespace sbplayer {

void InstallTimer(void (*handler)(), uint16_t rate);
void RestoreTimer();
void TimerInterrupt();
void PlayerTick();
void SbExitHandler();

}  // namespace sbplayer
