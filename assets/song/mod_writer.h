// A song as a 4-channel "M.K." or an 8-channel "8CHN" module: the song builder's model turned
// into the module's records, written by the MOD format's one writer.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/song/song.h"

namespace qbx::song {

// The module's bytes. `samples[s]` is sample number s + 1; missing samples are empty.
std::vector<uint8_t> EncodeMod(const SongSource& song, const std::vector<Sample>& samples);

// Synthesises every instrument of the song and encodes the module.
std::vector<uint8_t> BuildModule(const SongSource& song);

}  // namespace qbx::song
