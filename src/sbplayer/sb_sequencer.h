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

// Index 1..8; entry 0 is never used.
extern std::array<ChannelState, kMaxChannels + 1> Channels;
extern const std::array<uint16_t, kPeriodCount + 1> PeriodTable;  // index 1..70
extern const std::array<uint32_t, kStepCount + 1> StepTable;      // index 1..99

extern uint16_t SongPosition;  // 1-based order-list position; 0 before the first row
extern uint16_t Row;           // 1..64; 0 before the first row
extern std::array<uint8_t, 2048> CurrentPattern;
extern bool BreakPending;
extern uint8_t Speed;
extern uint8_t Tempo;
extern uint16_t RowLength;    // tempo units per row
extern uint16_t TempoUnit;    // output samples per tempo unit
extern uint16_t BlockLength;  // output samples per row
extern uint16_t MixRate;      // Hz
extern uint16_t RateOffset;
extern bool MixStereo;  // rows are routed to two sides (fixed when a song is loaded)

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
