// The Sound Blaster player's sequencer: walks the song one row at a time, triggers samples,
// applies the row's effects and leaves in each ChannelState what the mixer renders for the row.
#pragma once

#include <array>
#include <cstdint>

namespace sbplayer {

constexpr int kMaxChannels = 8;
constexpr int kPeriodCount = 70;
constexpr int kStepCount = 99;
constexpr uint16_t kMaxBlockLength = 4000;

enum class MixRoutine : uint8_t { kSilent, kLeft, kRight };

struct ChannelState {
  uint16_t period = 0;    // of the last triggered note
  uint8_t rowSample = 0;  // sample number in this row's cell, 0 for none
  int32_t slideUp = 0;    // 16.16 step change of effect 1
  int32_t slideDown = 0;  // 16.16 step change of effect 2
  MixRoutine mixRoutine = MixRoutine::kSilent;
  uint8_t slideMode = 0;      // 0 none, 1 up, 2 down
  uint16_t sampleLength = 0;  // bytes, of the triggered sample
  uint32_t loopLength = 0;    // bytes
  uint32_t position = 0;      // 16.16; the integer part indexes the sample
  uint32_t loopStart = 0;     // bytes
  const uint8_t* sampleData = nullptr;
  uint8_t volume = 0;         // 0-64 from the sample, up to 255 through effect C
  uint32_t step = 0;          // 16.16 position increase per output sample
  uint8_t currentSample = 0;  // last triggered sample number
};

extern const std::array<uint16_t, kPeriodCount + 1> PeriodTable;  // index 1..70
extern const std::array<uint32_t, kStepCount + 1> StepTable;      // index 1..99

void ResetPlayerState();
void AdvanceRow();
void RowEffects(int channel);
void UpdateChannels();
// -1, or the first table index whose period lies below period.
int NoteIndex(uint16_t period);
uint32_t StepForPeriod(uint16_t period);
// Every channel silent, with no sample data (before the samples' blocks go away).
void SilenceChannels();

}  // namespace sbplayer
