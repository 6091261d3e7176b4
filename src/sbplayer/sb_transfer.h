// Blocks to the card by DMA, the card's block-end interrupt, and finding the card and its line.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace sbplayer {

extern std::atomic<bool> StopRestart;    // set: the block-end interrupt starts no new block
extern std::atomic<bool> BlockSwitched;  // the block-end interrupt started the next block
extern bool InterruptAnswered;           // the probe saw the card's interrupt
extern const std::array<uint8_t, 5> IrqCandidates;
// Physical addresses of the two output buffers (segment x 16).
extern uint32_t OutputAddressA;
extern uint32_t OutputAddressB;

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
