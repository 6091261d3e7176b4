// The Sound Blaster card as the player drives it: the DSP (reset, commands, version), the mixer
// chip, the mixing rate and the card report.
#pragma once

#include <cstdint>
#include <string>

namespace sbplayer {

// The DSP commands the player sends.
enum DspCommand : uint8_t {
  kDspDmaOutput8 = 0x14,       // single-cycle 8-bit output; length follows
  kDspSetTimeConstant = 0x40,  // the time constant follows
  kDspContinueAutoInit8 = 0x45,
  kDspSetBlockSize = 0x48,  // for the high-speed output; length follows
  kDspHighSpeedOutput8 = 0x91,
  kDspAutoInitOutput8 = 0xC6,  // Sound Blaster 16: mode byte, then length
  kDspPause8 = 0xD0,
  kDspSpeakerOn = 0xD1,
  kDspSpeakerOff = 0xD3,
  kDspVersion = 0xE1,
};
constexpr uint8_t kDspModeMono = 0x00, kDspModeStereo = 0x20;  // mode bytes of 0xC6

// Polls of a DSP status before the card counts as not answering (each poll lets the machine run
// one idle step, so the bound is a few milliseconds of machine time).
constexpr int kDspWaitPolls = 100;

// Writes a command or data byte; false when the DSP never became ready.
bool DspWrite(uint8_t value);
uint8_t DspRead();
bool FindBasePort();
void MixerWrite(uint8_t reg, uint8_t value);
uint8_t MixerRead(uint8_t reg);
void MixerReset();
bool DetectMixerChip();
void ReadDspVersion();
void SetTimeConstant(uint8_t tc);
void ApplyMixerTone();
void SetMixerBalance(uint8_t position);  // 0-24, 12 = centre
void SetMixerVolume(uint8_t level);      // 0-31

}  // namespace sbplayer
