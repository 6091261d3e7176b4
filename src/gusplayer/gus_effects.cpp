// The sound-effect bank.
#include "gusplayer/gus_effects.h"

#include <algorithm>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_loader.h"
#include "platform/pc.h"

namespace gusplayer {

uint16_t GusEffectCount = 0;
uint16_t GusEffectMasterVolume = 64;
uint16_t GusNextEffectVoice = kGusFirstEffectVoice;
uint32_t GusEffectDramAddress[kGusEffectSlots] = {};
uint16_t GusEffectLength[kGusEffectSlots] = {};
uint16_t GusEffectVolume[kGusEffectSlots] = {};
uint16_t GusEffectLoopStart[kGusEffectSlots] = {};
uint16_t GusEffectLoopLength[kGusEffectSlots] = {};

uint16_t GusAddEffectSample(const uint8_t* data, uint16_t length, uint16_t volume,
                            uint16_t loopStart, uint16_t loopLength, uint8_t conversion) {
  if (GusEffectCount >= kGusEffectSlots) return kGusBankFull;
  const uint16_t number = GusEffectCount++;
  GusEffectLength[number] = length;
  GusEffectVolume[number] = std::min<uint16_t>(volume, 63);
  GusEffectLoopStart[number] = std::min(loopStart, length);
  GusEffectLoopLength[number] = loopLength != 0 ? loopLength : length;
  const uint32_t address = DramBase;
  GusEffectDramAddress[number] = address;
  DramBase += (length / 4u + 1u) * 4u;
  // The DRAM address registers are shared with the timer handler's voice work.
  pc::InterruptsOff cli;
  for (uint32_t i = 0; i < length; ++i)
    Gf1DramWrite(address + i, static_cast<uint8_t>((data ? data[i] : 0) ^ conversion));
  return number;
}

void GusPlayEffect(uint16_t number, uint16_t hertz, uint16_t pan, uint16_t mode) {
  if (number >= GusEffectCount) return;
  const uint8_t voice = static_cast<uint8_t>(GusNextEffectVoice);
  GusNextEffectVoice =
      GusNextEffectVoice >= kGusLastEffectVoice ? kGusFirstEffectVoice : GusNextEffectVoice + 1;
  const uint32_t loopEnd =
      static_cast<uint32_t>(GusEffectLoopStart[number]) + GusEffectLoopLength[number];
  const uint32_t end = loopEnd <= GusEffectLength[number] ? loopEnd : GusEffectLength[number];
  const uint32_t address = GusEffectDramAddress[number];
  pc::InterruptsOff cli;
  Gf1SelectVoice(voice);
  Gf1Write16(gf1::kFrequency, static_cast<uint16_t>(hertz / 30));
  Gf1Write8(gf1::kPan, static_cast<uint8_t>(pan));
  Gf1Write16(gf1::kVolume, GusVolumeValue(GusEffectVolume[number], GusEffectMasterVolume));
  Gf1WriteAddress(gf1::kPositionHigh, address);
  Gf1WriteAddress(gf1::kLoopStartHigh, address + GusEffectLoopStart[number]);
  Gf1WriteAddress(gf1::kEndHigh, address + end);
  Gf1Write8(gf1::kVoiceControl, static_cast<uint8_t>(mode));
}

void GusDropEffectSample() {
  if (GusEffectCount == 0) return;
  --GusEffectCount;
  DramBase = GusEffectDramAddress[GusEffectCount];
}

}  // namespace gusplayer
