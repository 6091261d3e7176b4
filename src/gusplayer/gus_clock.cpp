// The timer handler and the voice passes.
#include "gusplayer/gus_clock.h"

#include <cstring>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"

namespace gusplayer {

namespace {
constexpr uint8_t kTimerVector = 8;
constexpr uint16_t kPitControl = 0x43, kPitChannel0 = 0x40, kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kChannel0SquareWave = 0x36;
constexpr uint16_t kTickPhase = 20;  // no pass runs before the first tick
constexpr uint16_t kRampDownPhase = 4, kUpdatePhase = 5;

uint16_t Volume(uint16_t level) {
  return GusVolumeValue(level, Gus.MasterVolume.load());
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
      position - static_cast<uint16_t>(Gus.SampleDramStart[ch.previousSampleNumber]));
  if (distance >= ch.end) distance = ch.end == 0 ? 0 : static_cast<uint16_t>(ch.end - 1);
  return distance;
}

void RunExclusive(void (*work)()) {
  bool expected = false;
  if (!Gus.SongWorkRunning.compare_exchange_strong(expected, true)) return;
  work();
  Gus.SongWorkRunning = false;
}
}  // namespace

uint32_t GusTempoIncrementFor(uint32_t ticksPerSecond) {
  const uint32_t scaled = ticksPerSecond * 65536u;
  const uint32_t high = scaled / 1000;
  const uint32_t low = (scaled % 1000) * 65536u / 1000;
  return high << 16 | low;
}

void GusClearChannels() {
  std::memset(Gus.Channels, 0, sizeof Gus.Channels);
}

void GusStartTimer() {
  pc::InterruptsOff cli;
  Gus.ChainCountdown = kGusChainInterval;
  for (int i = 0; i < Gus.ChannelCount && i < kGusMaxChannels; ++i) {
    Gus.Channels[i].frequency = 0;
    Gus.Channels[i].volume = 0;
  }
  Gus.PreviousTimerHandler = pc::GetVector(kTimerVector);
  pc::SetVector(kTimerVector, GusTimerHandler);
  pc::PortWrite8(kPitControl, kChannel0SquareWave);
  pc::PortWrite8(kPitChannel0, kGusTimerDivisor & 0xFF);
  pc::PortWrite8(kPitChannel0, kGusTimerDivisor >> 8);
  Gus.TempoIncrement = GusTempoIncrementFor(50);
  Gus.TempoAccumulator = 0;
  Gus.PhaseCounter = kTickPhase;
  Gus.MillisecondCounter = 0;
}

void GusStopTimer() {
  {
    pc::InterruptsOff cli;
    pc::PortWrite8(kPitControl, kChannel0SquareWave);
    pc::PortWrite8(kPitChannel0, 0);
    pc::PortWrite8(kPitChannel0, 0);
    pc::SetVector(kTimerVector, Gus.PreviousTimerHandler);
  }
  for (int i = Gus.ChannelCount - 1; i >= 0; --i) Gf1StopVoice(static_cast<uint8_t>(i));
}

void GusTimerHandler() {
  pc::PortWrite8(kPicCommand, kEndOfInterrupt);
  Gus.MillisecondCounter.fetch_add(1);
  ++Gus.PhaseCounter;
  const uint32_t before = Gus.TempoAccumulator;
  Gus.TempoAccumulator += Gus.TempoIncrement;
  if (Gus.TempoAccumulator < before) {
    Gus.PhaseCounter = 0;
    RunExclusive(GusTick);
  } else if (Gus.PhaseCounter == kRampDownPhase) {
    RunExclusive(RampDownPass);
  } else if (Gus.PhaseCounter == kUpdatePhase) {
    Gus.PhaseCounter = 1;
    RunExclusive(VoiceUpdatePass);
  }
  if (--Gus.ChainCountdown == 0) {
    Gus.ChainCountdown = kGusChainInterval;
    pc::CallHandler(Gus.PreviousTimerHandler);
  }
}

void RampDownPass() {
  for (int i = 0; i < Gus.ChannelCount; ++i) {
    GusChannel& ch = Gus.Channels[i];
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
  for (int i = 0; i < Gus.ChannelCount; ++i) {
    GusChannel& ch = Gus.Channels[i];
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
    Gus.PhaseCounter = static_cast<uint16_t>(Gus.PhaseCounter << 1);
  }
  for (int i = 0; i < Gus.ChannelCount; ++i) {
    GusChannel& ch = Gus.Channels[i];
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
