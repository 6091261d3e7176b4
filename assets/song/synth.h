// The song builder's synthesiser: turns an instrument definition into an 8-bit signed sample:
// additive tones (pads, leads, struck strings whose upper harmonics die first), a sound chip's
// exact pulse, triangle and saw waves with baked-in arpeggios, a swept-sine kick and noise.
//
// Every sample stays within 64 KB and has an even length and even loop points. A sustained tone
// loops over a whole number of cycles of each of its partials, so the loop is seamless; it
// starts on a rising zero crossing. Its last 20 bytes repeat the loop's first 20: a player that
// wraps 20 bytes before the sample's end (Quillbox's Sound Blaster mixer) loops at the same
// point as one that honours the loop length. Sounds that play once end in a short silent loop,
// so a channel never drops out of the mix with a step.
#pragma once

#include "assets/song/song.h"

namespace qbx::song {

constexpr double kC2Rate = 3546895.0 / 428.0;  // bytes a second when playing period 428
constexpr uint32_t kLoopTail = 20;             // bytes after a loop's end repeating its start
constexpr uint32_t kSilentLoop = 32;           // the loop that ends a sound played once

// Throws SongError (naming the instrument's line) when the instrument cannot be made: a chord
// whose voices do not fit the loop (or an arpeggio step) a whole number of times, or a sample
// above 64 KB.
Sample Synthesise(const InstrumentSpec& instr);

}  // namespace qbx::song
