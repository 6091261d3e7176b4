// The sound-effect bank.
#include "gusplayer/gus_effects.h"

#include <algorithm>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_state.h"
#include "platform/pc.h"

namespace gusplayer {

uint16_t GusAddEffectSample(const uint8_t* data, uint16_t length, uint16_t volume,
                            uint16_t loopStart, uint16_t loopLength, uint8_t conversion) {
  if (Gus.EffectCount >= kGusEffectSlots) return kGusBankFull;
  const uint16_t number = Gus.EffectCount++;
  Gus.EffectLength[number] = length;
  Gus.EffectVolume[number] = std::min<uint16_t>(volume, 63);
  Gus.EffectLoopStart[number] = std::min(loopStart, length);
  Gus.EffectLoopLength[number] = loopLength != 0 ? loopLength : length;
  const uint32_t address = Gus.DramBase;
  Gus.EffectDramAddress[number] = address;
  Gus.DramBase += (length / 4u + 1u) * 4u;
  // The DRAM address registers are shared with the timer handler's voice work.
  pc::InterruptsOff cli;
  for (uint32_t i = 0; i < length; ++i)
    Gf1DramWrite(address + i, static_cast<uint8_t>((data ? data[i] : 0) ^ conversion));
  return number;
}

void GusPlayEffect(uint16_t number, uint16_t hertz, uint16_t pan, uint16_t mode) {
  if (number >= Gus.EffectCount) return;
  const uint8_t voice = static_cast<uint8_t>(Gus.NextEffectVoice);
  Gus.NextEffectVoice =
      Gus.NextEffectVoice >= kGusLastEffectVoice ? kGusFirstEffectVoice : Gus.NextEffectVoice + 1;
  const uint32_t loopEnd =
      static_cast<uint32_t>(Gus.EffectLoopStart[number]) + Gus.EffectLoopLength[number];
  const uint32_t end = loopEnd <= Gus.EffectLength[number] ? loopEnd : Gus.EffectLength[number];
  const uint32_t address = Gus.EffectDramAddress[number];
  pc::InterruptsOff cli;
  Gf1SelectVoice(voice);
  Gf1Write16(gf1::kFrequency, static_cast<uint16_t>(hertz / 30));
  Gf1Write8(gf1::kPan, static_cast<uint8_t>(pan));
  Gf1Write16(gf1::kVolume, GusVolumeValue(Gus.EffectVolume[number], Gus.EffectMasterVolume));
  Gf1WriteAddress(gf1::kPositionHigh, address);
  Gf1WriteAddress(gf1::kLoopStartHigh, address + Gus.EffectLoopStart[number]);
  Gf1WriteAddress(gf1::kEndHigh, address + end);
  Gf1Write8(gf1::kVoiceControl, static_cast<uint8_t>(mode));
}

void GusDropEffectSample() {
  if (Gus.EffectCount == 0) return;
  --Gus.EffectCount;
  Gus.DramBase = Gus.EffectDramAddress[Gus.EffectCount];
}

}  // namespace gusplayer
