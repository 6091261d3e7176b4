// The sound the user chose at start-up. The shell keeps the choice; the song operations of
// music/song_control.h take it.
#pragma once

#include <cstdint>

namespace music {

// The values are the program's own SoundDevice byte.
enum class Device : uint8_t { kNone = 0, kSoundBlaster = 1, kUltraSound = 2 };

}  // namespace music
