// Blocks to the card by DMA, the card's block-end interrupt, and finding the card and its line.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace sbplayer {

extern const std::array<uint8_t, 5> IrqCandidates;

// Starts one block of the card's output from a buffer at a physical address.
void StartBlock(uint16_t dspLength, uint16_t dmaLength, uint32_t physicalAddress);
// A reset DSP has no auto-initialised transfer left to continue: the next block starts afresh.
void ForgetSb16Transfer();
void BlockEndInterrupt();
void ProbeIrq();
void WarmUpCard();
bool DetectCard();
void ReleaseIrq();

}  // namespace sbplayer
