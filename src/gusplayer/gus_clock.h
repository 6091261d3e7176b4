// The UltraSound player's clock: its handler of the PC timer at about 1000 interrupts a second,
// the tempo accumulator that turns them into song ticks, and the two passes that fade and
// reprogram the song's voices 4 and 5 interrupts after each tick.
#pragma once

#include <atomic>
#include <cstdint>

#include "gusplayer/gus_loader.h"
#include "platform/pc.h"

namespace gusplayer {

// One module channel, always played by the GF1 voice of the same number.
struct GusChannel {
  uint32_t sampleStart;  // DRAM address of the current sample's first byte
  uint16_t frequency;    // GF1 frequency value written at every update pass
  uint16_t volume;       // 0-63 after this tick's effects
  uint16_t previousVolume;
  uint16_t finetuneRow;  // row of GusPeriodTable, 0-15
  uint16_t loopStart;    // bytes from the sample start
  uint16_t loopLength;
  uint16_t end;  // bytes from the sample start where the voice ends or loops back
  uint16_t period;
  uint8_t command;
  uint8_t parameter;
  uint8_t vibratoPosition;
  uint8_t vibratoDepth;
  uint8_t vibratoSpeed;  // in the high four bits
  uint16_t targetPeriod;
  uint8_t portamentoSpeed;
  uint16_t tickCounter;
  uint8_t sampleNumber;
  uint8_t previousSampleNumber;
  uint16_t arpeggioPeriods[3];
  uint16_t arpeggioStep;
  uint16_t state;
  uint16_t voiceMode;
  uint16_t sampleOffset;
};

// What a voice's next update pass does with it.
constexpr uint16_t kGusNothingToStart = 0, kGusNewSample = 1, kGusStartNote = 2;

constexpr uint16_t kGusTimerDivisor = 1193;
constexpr uint16_t kGusChainInterval = 55;

// floor(ticksPerSecond x 2^32 / 1000), as the two 16-bit halves are computed.
uint32_t GusTempoIncrementFor(uint32_t ticksPerSecond);

void GusClearChannels();
void GusStartTimer();
void GusStopTimer();
void GusTimerHandler();
void RampDownPass();
void VoiceUpdatePass();

}  // namespace gusplayer
