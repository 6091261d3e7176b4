// A song started, replaced and ended on the chosen card, whichever player drives it: the one way
// the shell, the music chooser and the render tool reach the players for their songs. The card's
// own set-up (detection, the sound question's messages) stays with the callers.
#pragma once

#include <string_view>

#include "music/sound_device.h"

namespace music {

enum class SongLoad {
  kLoaded,
  kCannotOpen,  // the file cannot be opened
  kRefused,     // the Sound Blaster player cannot read it; the UltraSound's memory cannot hold it
};

// Loads the song at a DOS path and starts it: on the UltraSound its samples go from the start of
// the card's memory and the volume rises to full; on the Sound Blaster at the player's configured
// mixing rate. kNone loads nothing and reports kLoaded.
SongLoad StartSong(Device device, std::string_view dosPath);

// How a song ends: faded out (the UltraSound steps its volume down, the Sound Blaster's timer
// lowers its master volume until it reads 0), or cut where it stands.
enum class Ending { kFadeOut, kCut };

// Stops the song; the card keeps what it was given until ReleaseCard.
void StopSong(Device device, Ending ending);

// The song's memory back and the card reset (the Sound Blaster's DSP, the whole UltraSound).
void ReleaseCard(Device device);

// "Change Music": the playing song gives way to the one at the path. After a failed load the
// card stays silent.
SongLoad ReplaceSong(Device device, std::string_view dosPath);

}  // namespace music
