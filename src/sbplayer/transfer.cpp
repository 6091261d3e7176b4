// DMA blocks, the block-end interrupt, the interrupt-line probe and the card detection.
#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "sbplayer/sb_dsp.h"
#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_transfer.h"

namespace sbplayer {

std::atomic<bool> StopRestart{false};
std::atomic<bool> BlockSwitched{false};
bool InterruptAnswered = false;
const std::array<uint8_t, 5> IrqCandidates = {2, 3, 5, 7, 16};
uint32_t OutputAddressA = 0;
uint32_t OutputAddressB = 0;

namespace {

constexpr uint16_t kPicCommand = 0x20, kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kDmaMask = 0x0A, kDmaMode = 0x0B, kDmaFlipFlop = 0x0C;
constexpr uint16_t kDspReadStatus = 0xE, kDspWrite = 0xC;
constexpr uint8_t kProbeTimeConstant = 211;
struct DmaPorts {
  uint16_t address, count, page;
};
constexpr DmaPorts kDmaPorts[4] = {
    {0x00, 0x01, 0x87}, {0x02, 0x03, 0x83}, {0x04, 0x05, 0x81}, {0x06, 0x07, 0x82}};

bool Probing = false;
uint16_t LastSb16Length = 0;
pc::InterruptHandler SavedCardVector = nullptr;
bool HandlerInstalled = false;
uint8_t MaskBit = 0;

uint16_t Port(uint16_t offset) {
  return static_cast<uint16_t>(BasePort + offset);
}
uint8_t VectorOf(uint8_t line) {
  return static_cast<uint8_t>(line + 8);
}
uint8_t BitOf(uint8_t line) {
  return line < 8 ? static_cast<uint8_t>(1u << line) : 0;
}
// Line 16 is the report's "10 h": it sits on the second interrupt controller, which this player
// does not program, so no transfer is started for it and no vector is taken for it.
bool OnFirstController(uint8_t line) {
  return line < 8;
}

// The mask register is changed with interrupts off, as a handler may change it too; a request
// that waited on a masked line is taken when they come back on.
void Unmask(uint8_t bit) {
  pc::InterruptsOff cli;
  pc::PortWrite8(kPicMask, pc::PortRead8(kPicMask) & ~bit);
}
void Mask(uint8_t bit) {
  pc::InterruptsOff cli;
  pc::PortWrite8(kPicMask, pc::PortRead8(kPicMask) | bit);
}

void ProgramDmaChannel(uint8_t page, uint16_t address, uint16_t count) {
  const uint8_t ch = DmaChannel & 3;
  const DmaPorts& ports = kDmaPorts[ch];
  pc::PortWrite8(kDmaMask, static_cast<uint8_t>(ch + 4));
  pc::PortWrite8(kDmaFlipFlop, 0);
  pc::PortWrite8(kDmaMode, static_cast<uint8_t>(0x48 + ch));
  pc::PortWrite8(ports.address, static_cast<uint8_t>(address));
  pc::PortWrite8(ports.address, static_cast<uint8_t>(address >> 8));
  const uint16_t last = static_cast<uint16_t>(count - 1);
  pc::PortWrite8(ports.count, static_cast<uint8_t>(last));
  pc::PortWrite8(ports.count, static_cast<uint8_t>(last >> 8));
  pc::PortWrite8(ports.page, page);
}

void UnmaskDma() {
  pc::PortWrite8(kDmaMask, DmaChannel & 3);
}

void WriteLength(uint16_t length) {
  const uint16_t last = static_cast<uint16_t>(length - 1);
  DspWrite(static_cast<uint8_t>(last));
  DspWrite(static_cast<uint8_t>(last >> 8));
}

void SingleCycleTransfer(uint8_t page, uint16_t address, uint16_t count, uint16_t length) {
  ProgramDmaChannel(page, address, count);
  DspWrite(kDspDmaOutput8);
  WriteLength(length);
  UnmaskDma();
}

void HighSpeedTransfer(uint8_t page, uint16_t address, uint16_t count, uint16_t length) {
  ProgramDmaChannel(page, address, count);
  DspWrite(kDspSetBlockSize);
  WriteLength(length);
  DspWrite(kDspHighSpeedOutput8);
  UnmaskDma();
}

void Sb16Transfer(uint8_t page, uint16_t address, uint16_t count, uint16_t length) {
  ProgramDmaChannel(page, address, count);
  if (length == LastSb16Length) {
    DspWrite(kDspContinueAutoInit8);
  } else {
    DspWrite(kDspAutoInitOutput8);
    DspWrite(StereoOutput ? kDspModeStereo : kDspModeMono);
    WriteLength(length);
    LastSb16Length = length;
  }
  UnmaskDma();
}

}  // namespace

void ForgetSb16Transfer() {
  LastSb16Length = 0;
}

void StartBlock(uint16_t dspLength, uint16_t dmaLength, uint32_t physicalAddress) {
  const auto page = static_cast<uint8_t>(physicalAddress >> 16);
  const auto address = static_cast<uint16_t>(physicalAddress);
  SetTimeConstant(TimeConstant);
  if (Sb16Mode) {
    if (StereoOutput)
      Sb16Transfer(page, address, static_cast<uint16_t>(2 * dmaLength),
                   static_cast<uint16_t>(2 * dspLength));
    else
      Sb16Transfer(page, address, dmaLength, dspLength);
  } else if (StereoOutput) {
    // The Pro plays stereo by alternating sides at twice the rate.
    const uint32_t rate = 1000000u / (256u - TimeConstant);
    const auto doubled = static_cast<uint16_t>(2 * rate);
    const auto tc2 = static_cast<uint8_t>(256u - 1000000u / std::max<uint16_t>(doubled, 1));
    SetTimeConstant(tc2);
    HighSpeedTransfer(page, address, static_cast<uint16_t>(2 * dmaLength),
                      static_cast<uint16_t>(2 * dspLength));
  } else {
    SingleCycleTransfer(page, address, dmaLength, dspLength);
  }
}

void BlockEndInterrupt() {
  if (Probing) {
    InterruptAnswered = true;
  } else {
    (void)pc::PortRead8(Port(kDspReadStatus));
    if (!StopRestart.load()) {
      const bool useA = NextBuffer.load();
      StartBlock(BlockLength, BlockLength, useA ? OutputAddressA : OutputAddressB);
      NextBuffer.store(!useA);
      BlockSwitched.store(true);
    }
  }
  pc::PortWrite8(kPicCommand, kEndOfInterrupt);
}

void ProbeIrq() {
  const uint8_t lineBefore = IrqLine;
  const pc::InterruptHandler vectorBefore =
      OnFirstController(lineBefore) ? pc::GetVector(VectorOf(lineBefore)) : nullptr;
  const uint8_t maskBefore = pc::PortRead8(kPicMask);
  if (OutputBufferA) std::memset(OutputBufferA, 0x80, 1200);
  SetTimeConstant(kProbeTimeConstant);
  DspWrite(kDspSpeakerOff);
  Probing = true;
  for (uint8_t candidate : IrqCandidates) {
    if (InterruptAnswered) break;
    IrqLine = candidate;
    if (!OnFirstController(candidate)) continue;
    const pc::InterruptHandler saved = pc::GetVector(VectorOf(candidate));
    pc::SetVector(VectorOf(candidate), BlockEndInterrupt);
    MaskBit = BitOf(candidate);
    Unmask(MaskBit);
    TimeConstant = kProbeTimeConstant;
    BlockLength = 1200;
    StartBlock(1200, 1200, OutputAddressA);
    pc::DelayMs(150);
    pc::SetVector(VectorOf(candidate), saved);
    Mask(MaskBit);
    (void)pc::PortRead8(Port(kDspReadStatus));
    pc::PortWrite8(kPicCommand, kEndOfInterrupt);
  }
  Probing = false;
  DspWrite(kDspSpeakerOn);
  if (OnFirstController(lineBefore)) pc::SetVector(VectorOf(lineBefore), vectorBefore);
  pc::PortWrite8(kPicMask, maskBefore);
}

void WarmUpCard() {
  if (OutputBufferA) std::memset(OutputBufferA, 0x7F, 3000);
  BlockLength = 2000;
  StopRestart.store(true);
  TimeConstant = kProbeTimeConstant;
  StartBlock(2000, 2000, OutputAddressA);
  pc::DelayMs(100);
}

bool DetectCard() {
  if (!FindBasePort()) return false;
  ProbeIrq();
  WarmUpCard();
  ProbeIrq();
  if (DetectMixerChip()) SbProMode = true;
  ReadDspVersion();
  if (DspMajor >= 4) {
    Sb16Mode = true;
    SbProMode = false;
  }
  DspWrite(kDspSpeakerOn);
  if (OnFirstController(IrqLine) && !HandlerInstalled) {
    SavedCardVector = pc::GetVector(VectorOf(IrqLine));
    pc::SetVector(VectorOf(IrqLine), BlockEndInterrupt);
    HandlerInstalled = true;
    MaskBit = BitOf(IrqLine);
    Unmask(MaskBit);
  }
  return true;
}

bool SbDetect() {
  SbSetRowLength(66);
  const bool found = DetectCard();
  if (found) SbSetMixRate(DefaultRateCode);
  return found;
}

void ReleaseIrq() {
  if (HandlerInstalled) {
    pc::SetVector(VectorOf(IrqLine), SavedCardVector);
    Mask(MaskBit);
    HandlerInstalled = false;
  }
  if (!CardFound) return;  // nothing was ever started on a card that is not there
  pc::PortWrite8(Port(kDspWrite), 0xD3);
  pc::PortWrite8(kPicCommand, kEndOfInterrupt);
  DspWrite(kDspPause8);
}

}  // namespace sbplayer
