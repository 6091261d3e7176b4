// The player's front-end flags and its master volume, shared by the interface, the clock and the
// loader.
#pragma once

#include <atomic>
#include <cstdint>

namespace gusplayer {

extern bool GusModuleLoaded;  // the last load succeeded and the song has not been stopped since
extern bool GusPlaying;       // the timer handler is installed
// 0-64; lowered and raised by GusSetVolume in the main flow, read by the passes in the handler.
extern std::atomic<uint16_t> GusMasterVolume;

}  // namespace gusplayer
