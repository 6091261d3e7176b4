// The GF1's inner voice loop on AVX2: eight samples a turn, each sample's two DRAM bytes fetched
// by one gather, interpolated in integer lanes and added into the mix with the same products and
// sums as Gf1::RenderVoice's own loop, so the card's stream is the same sample for sample.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Whether the processor runs MixVoiceRunAvx2.
bool Gf1HasAvx2();

// Adds samples k .. while k + 8 <= last (of a run that meets no bound) into left and right; the
// position pos (10 fraction bits, below 2^31) moves by delta a sample. dram must hold the byte
// after its last one as a copy of its first, and three bytes more. Returns the new k.
size_t MixVoiceRunAvx2(const uint8_t* dram, uint32_t mask, int64_t& pos, int64_t delta, size_t k,
                       size_t last, float gainLeft, float gainRight, float* left, float* right);

}  // namespace platform
