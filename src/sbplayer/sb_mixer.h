// The Sound Blaster player's software mixer: renders one row of every channel into an 8-bit
// output block, mono or stereo (left, right interleaved), while the card plays the other block.
#pragma once

#include <atomic>
#include <cstdint>

namespace sbplayer {

constexpr uint32_t kMixBufferBytes = 8000;
constexpr uint32_t kAccumulatorWords = kMixBufferBytes / 2;

// Mixes BlockLength samples of the current row into the buffer NextBuffer names.
void MixBlock();
// Adds BlockLength samples of one channel (1..8) to its side's accumulator.
void MixChannel(int channel);

}  // namespace sbplayer
