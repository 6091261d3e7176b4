// DMA blocks, the block-end interrupt, the interrupt-line probe and the card detection.
#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "sbplayer/sb_dsp.h"
#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"
#include "sbplayer/sb_transfer.h"

namespace sbplayer {

const std::array<uint8_t, 5> IrqCandidates = {2, 3, 5, 7, 16};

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

uint16_t Port(uint16_t offset) {
  return static_cast<uint16_t>(Sb.BasePort + offset);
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
  const uint8_t ch = Sb.DmaChannel & 3;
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
  pc::PortWrite8(kDmaMask, Sb.DmaChannel & 3);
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
  if (length == Sb.LastSb16Length) {
    DspWrite(kDspContinueAutoInit8);
  } else {
    DspWrite(kDspAutoInitOutput8);
    DspWrite(Sb.StereoOutput ? kDspModeStereo : kDspModeMono);
    WriteLength(length);
    Sb.LastSb16Length = length;
  }
  UnmaskDma();
}

}  // namespace

void ForgetSb16Transfer() {
  Sb.LastSb16Length = 0;
}

void StartBlock(uint16_t dspLength, uint16_t dmaLength, uint32_t physicalAddress) {
  const auto page = static_cast<uint8_t>(physicalAddress >> 16);
  const auto address = static_cast<uint16_t>(physicalAddress);
  SetTimeConstant(Sb.TimeConstant);
  if (Sb.Sb16Mode) {
    if (Sb.StereoOutput)
      Sb16Transfer(page, address, static_cast<uint16_t>(2 * dmaLength),
                   static_cast<uint16_t>(2 * dspLength));
    else
      Sb16Transfer(page, address, dmaLength, dspLength);
  } else if (Sb.StereoOutput) {
    // The Pro plays stereo by alternating sides at twice the rate.
    const uint32_t rate = 1000000u / (256u - Sb.TimeConstant);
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
  if (Sb.Probing) {
    Sb.InterruptAnswered = true;
  } else {
    (void)pc::PortRead8(Port(kDspReadStatus));
    if (!Sb.StopRestart.load()) {
      const bool useA = Sb.NextBuffer.load();
      StartBlock(Sb.BlockLength, Sb.BlockLength, useA ? Sb.OutputAddressA : Sb.OutputAddressB);
      Sb.NextBuffer.store(!useA);
      Sb.BlockSwitched.store(true);
    }
  }
  pc::PortWrite8(kPicCommand, kEndOfInterrupt);
}

void ProbeIrq() {
  const uint8_t lineBefore = Sb.IrqLine;
  const pc::InterruptHandler vectorBefore =
      OnFirstController(lineBefore) ? pc::GetVector(VectorOf(lineBefore)) : nullptr;
  const uint8_t maskBefore = pc::PortRead8(kPicMask);
  if (Sb.OutputBufferA) std::memset(Sb.OutputBufferA, 0x80, 1200);
  SetTimeConstant(kProbeTimeConstant);
  DspWrite(kDspSpeakerOff);
  Sb.Probing = true;
  for (uint8_t candidate : IrqCandidates) {
    if (Sb.InterruptAnswered) break;
    Sb.IrqLine = candidate;
    if (!OnFirstController(candidate)) continue;
    const pc::InterruptHandler saved = pc::GetVector(VectorOf(candidate));
    pc::SetVector(VectorOf(candidate), BlockEndInterrupt);
    Sb.MaskBit = BitOf(candidate);
    Unmask(Sb.MaskBit);
    Sb.TimeConstant = kProbeTimeConstant;
    Sb.BlockLength = 1200;
    StartBlock(1200, 1200, Sb.OutputAddressA);
    pc::DelayMs(150);
    pc::SetVector(VectorOf(candidate), saved);
    Mask(Sb.MaskBit);
    (void)pc::PortRead8(Port(kDspReadStatus));
    pc::PortWrite8(kPicCommand, kEndOfInterrupt);
  }
  Sb.Probing = false;
  DspWrite(kDspSpeakerOn);
  if (OnFirstController(lineBefore)) pc::SetVector(VectorOf(lineBefore), vectorBefore);
  pc::PortWrite8(kPicMask, maskBefore);
}

void WarmUpCard() {
  if (Sb.OutputBufferA) std::memset(Sb.OutputBufferA, 0x7F, 3000);
  Sb.BlockLength = 2000;
  Sb.StopRestart.store(true);
  Sb.TimeConstant = kProbeTimeConstant;
  StartBlock(2000, 2000, Sb.OutputAddressA);
  pc::DelayMs(100);
}

bool DetectCard() {
  if (!FindBasePort()) return false;
  ProbeIrq();
  WarmUpCard();
  ProbeIrq();
  if (DetectMixerChip()) Sb.SbProMode = true;
  ReadDspVersion();
  if (Sb.DspMajor >= 4) {
    Sb.Sb16Mode = true;
    Sb.SbProMode = false;
  }
  DspWrite(kDspSpeakerOn);
  if (OnFirstController(Sb.IrqLine) && !Sb.HandlerInstalled) {
    Sb.SavedCardVector = pc::GetVector(VectorOf(Sb.IrqLine));
    pc::SetVector(VectorOf(Sb.IrqLine), BlockEndInterrupt);
    Sb.HandlerInstalled = true;
    Sb.MaskBit = BitOf(Sb.IrqLine);
    Unmask(Sb.MaskBit);
  }
  return true;
}

bool SbDetect() {
  SbSetRowLength(66);
  const bool found = DetectCard();
  if (found) SbSetMixRate(Sb.DefaultRateCode);
  return found;
}

void ReleaseIrq() {
  if (Sb.HandlerInstalled) {
    pc::SetVector(VectorOf(Sb.IrqLine), Sb.SavedCardVector);
    Mask(Sb.MaskBit);
    Sb.HandlerInstalled = false;
  }
  if (!Sb.CardFound) return;  // nothing was ever started on a card that is not there
  pc::PortWrite8(Port(kDspWrite), 0xD3);
  pc::PortWrite8(kPicCommand, kEndOfInterrupt);
  DspWrite(kDspPause8);
}

}  // namespace sbplayer
