// The timer handler and the voice passes.
#include "gusplayer/gus_clock.h"

#include <cstring>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_player_state.h"
#include "gusplayer/gus_sequencer.h"

namespace gusplayer {

GusChannel GusChannels[kGusMaxChannels] = {};
uint32_t GusTempoIncrement = 0;
uint32_t GusTempoAccumulator = 0;
uint16_t GusPhaseCounter = 0;
std::atomic<uint32_t> MillisecondCounter{0};
uint16_t GusChainCountdown = 0;
pc::InterruptHandler GusPreviousTimerHandler = nullptr;

namespace {
constexpr uint8_t kTimerVector = 8;
constexpr uint16_t kPitControl = 0x43, kPitChannel0 = 0x40, kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kChannel0SquareWave = 0x36;
constexpr uint16_t kTickPhase = 20;  // no pass runs before the first tick
constexpr uint16_t kRampDownPhase = 4, kUpdatePhase = 5;

// Set while a tick or a pass runs, so that an interrupt arriving meanwhile skips the song work.
std::atomic<bool> songWorkRunning{false};

uint16_t Volume(uint16_t level) {
  return GusVolumeValue(level, GusMasterVolume.load());
}

// Moves the voice's volume from old to new through the GF1's ramp.
void RampVolume(uint16_t oldValue, uint16_t newValue) {
  Gf1Write8(gf1::kRampControl, gf1::kRampStop);
  uint8_t direction = gf1::kRampDown;
  uint16_t low = newValue, high = oldValue;
  if (oldValue < newValue) {
    direction = gf1::kRampUp;
    low = oldValue;
    high = newValue;
  }
  Gf1Write16(gf1::kRampStart, low);
  Gf1Write16(gf1::kRampEnd, high);
  Gf1Write8(gf1::kRampControl, direction);
}

bool SwitchesSample(const GusChannel& ch) {
  return ch.sampleNumber != ch.previousSampleNumber;
}

void ProgramLoop(const GusChannel& ch) {
  Gf1WriteAddress(gf1::kEndHigh, ch.sampleStart + ch.end);
  Gf1WriteAddress(gf1::kLoopStartHigh, ch.sampleStart + ch.loopStart);
}

// Where a sample given without a note continues: as far into it as the voice had played into
// the old one, inside the new sample.
uint16_t ContinuePosition(const GusChannel& ch) {
  if (ch.previousSampleNumber == 0 || ch.previousSampleNumber > kGusSamples) return 0;
  const uint16_t position =
      Gf1AddressFromForms(Gf1Read16(gf1::kReadPositionHigh), Gf1Read16(gf1::kReadPositionLow));
  uint16_t distance = static_cast<uint16_t>(
      position - static_cast<uint16_t>(GusSampleDramStart[ch.previousSampleNumber]));
  if (distance >= ch.end) distance = ch.end == 0 ? 0 : static_cast<uint16_t>(ch.end - 1);
  return distance;
}

void RunExclusive(void (*work)()) {
  bool expected = false;
  if (!songWorkRunning.compare_exchange_strong(expected, true)) return;
  work();
  songWorkRunning = false;
}
}  // namespace

uint32_t GusTempoIncrementFor(uint32_t ticksPerSecond) {
  const uint32_t scaled = ticksPerSecond * 65536u;
  const uint32_t high = scaled / 1000;
  const uint32_t low = (scaled % 1000) * 65536u / 1000;
  return high << 16 | low;
}

void GusClearChannels() {
  std::memset(GusChannels, 0, sizeof GusChannels);
}

void GusStartTimer() {
  pc::InterruptsOff cli;
  GusChainCountdown = kGusChainInterval;
  for (int i = 0; i < GusChannelCount && i < kGusMaxChannels; ++i) {
    GusChannels[i].frequency = 0;
    GusChannels[i].volume = 0;
  }
  GusPreviousTimerHandler = pc::GetVector(kTimerVector);
  pc::SetVector(kTimerVector, GusTimerHandler);
  pc::PortWrite8(kPitControl, kChannel0SquareWave);
  pc::PortWrite8(kPitChannel0, kGusTimerDivisor & 0xFF);
  pc::PortWrite8(kPitChannel0, kGusTimerDivisor >> 8);
  GusTempoIncrement = GusTempoIncrementFor(50);
  GusTempoAccumulator = 0;
  GusPhaseCounter = kTickPhase;
  MillisecondCounter = 0;
}

void GusStopTimer() {
  {
    pc::InterruptsOff cli;
    pc::PortWrite8(kPitControl, kChannel0SquareWave);
    pc::PortWrite8(kPitChannel0, 0);
    pc::PortWrite8(kPitChannel0, 0);
    pc::SetVector(kTimerVector, GusPreviousTimerHandler);
  }
  for (int i = GusChannelCount - 1; i >= 0; --i) Gf1StopVoice(static_cast<uint8_t>(i));
}

void GusTimerHandler() {
  pc::PortWrite8(kPicCommand, kEndOfInterrupt);
  MillisecondCounter.fetch_add(1);
  ++GusPhaseCounter;
  const uint32_t before = GusTempoAccumulator;
  GusTempoAccumulator += GusTempoIncrement;
  if (GusTempoAccumulator < before) {
    GusPhaseCounter = 0;
    RunExclusive(GusTick);
  } else if (GusPhaseCounter == kRampDownPhase) {
    RunExclusive(RampDownPass);
  } else if (GusPhaseCounter == kUpdatePhase) {
    GusPhaseCounter = 1;
    RunExclusive(VoiceUpdatePass);
  }
  if (--GusChainCountdown == 0) {
    GusChainCountdown = kGusChainInterval;
    pc::CallHandler(GusPreviousTimerHandler);
  }
}

void RampDownPass() {
  for (int i = 0; i < GusChannelCount; ++i) {
    GusChannel& ch = GusChannels[i];
    Gf1SelectVoice(static_cast<uint8_t>(i));
    const bool fade = ch.state == kGusStartNote ||
                      (ch.state == kGusNewSample && SwitchesSample(ch)) ||
                      (ch.state == kGusNothingToStart && ch.sampleOffset != 0);
    if (!fade) continue;
    const uint16_t taken = ch.previousVolume;
    ch.previousVolume = 0;
    RampVolume(Volume(taken), kGusSilentVolume);
  }
}

void VoiceUpdatePass() {
  for (int i = 0; i < GusChannelCount; ++i) {
    GusChannel& ch = GusChannels[i];
    Gf1SelectVoice(static_cast<uint8_t>(i));
    if (ch.state == kGusStartNote) {
      Gf1Write8(gf1::kVoiceControl, gf1::kVoiceStop);
      Gf1Delay();
      Gf1WriteAddress(gf1::kPositionHigh, ch.sampleStart + ch.sampleOffset);
      Gf1Delay();
      if (SwitchesSample(ch)) {
        ProgramLoop(ch);
        Gf1Write8(gf1::kVoiceControl, gf1::kVoiceStop);
      }
    } else if (ch.state == kGusNewSample) {
      if (SwitchesSample(ch)) {
        const uint16_t distance = ContinuePosition(ch);
        if (ch.sampleOffset == 0) ch.sampleOffset = distance;
        Gf1WriteAddress(gf1::kPositionHigh, ch.sampleStart + ch.sampleOffset);
        Gf1Delay();
        ProgramLoop(ch);
        Gf1Write8(gf1::kVoiceControl, static_cast<uint8_t>(ch.voiceMode));
        Gf1Delay();
      }
    } else if (ch.sampleOffset != 0) {
      Gf1WriteAddress(gf1::kPositionHigh, ch.sampleStart + ch.sampleOffset);
      Gf1Delay();
    }
    const uint16_t oldValue = Volume(ch.previousVolume);
    const uint16_t newValue = Volume(ch.volume);
    if ((oldValue >> 8) == (newValue >> 8)) {
      Gf1Write8(gf1::kRampControl, gf1::kRampStop);
      Gf1Write16(gf1::kVolume, newValue);
    } else {
      RampVolume(oldValue, newValue);
    }
    Gf1Write16(gf1::kFrequency, ch.frequency);
    GusPhaseCounter = static_cast<uint16_t>(GusPhaseCounter << 1);
  }
  for (int i = 0; i < GusChannelCount; ++i) {
    GusChannel& ch = GusChannels[i];
    Gf1SelectVoice(static_cast<uint8_t>(i));
    if (ch.state == kGusStartNote) {
      Gf1Write8(gf1::kVoiceControl, static_cast<uint8_t>(ch.voiceMode));
      Gf1Delay();
    }
    ch.state = kGusNothingToStart;
    ch.sampleOffset = 0;
  }
}

}  // namespace gusplayer
