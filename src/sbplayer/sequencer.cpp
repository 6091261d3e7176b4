// Rows, triggers and effects of the Sound Blaster player.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "modformat/mod_format.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

namespace sbplayer {

// Periods of the notes, highest period (lowest note) first.
const std::array<uint16_t, kPeriodCount + 1> PeriodTable = {
    0,   1712, 1616, 1525, 1440, 1359, 1283, 1211, 1143, 1078, 961, 907, 856, 808, 763,
    720, 679,  641,  605,  571,  539,  509,  480,  453,  428,  404, 381, 360, 340, 321,
    303, 286,  270,  254,  240,  227,  214,  202,  191,  180,  170, 160, 151, 143, 135,
    127, 120,  113,  107,  101,  95,   90,   85,   80,   76,   71,  67,  64,  60,  57,
    54,  51,   48,   45,   43,   40,   38,   36,   34,   32,   30};

// 16.16 steps a semitone apart; entry 36 plays a sample at one byte per output sample.
const std::array<uint32_t, kStepCount + 1> StepTable = {
    0,       8679,    9195,    9742,    10321,   10935,   11585,   12274,   13004,   13777,
    14596,   15464,   16384,   17358,   18390,   19484,   20643,   21870,   23170,   24548,
    26008,   27554,   29193,   30929,   32767,   34716,   36781,   38968,   41285,   43740,
    46341,   49097,   52016,   55109,   58386,   61858,   65535,   69433,   73562,   77936,
    82570,   87480,   92682,   98193,   104032,  110218,  116772,  123715,  131071,  138866,
    147123,  155872,  165140,  174960,  185364,  196386,  208064,  220436,  233544,  247431,
    262143,  277732,  294247,  311744,  330281,  349920,  370728,  392772,  416128,  440872,
    467088,  494862,  524287,  555464,  588493,  623487,  660561,  699841,  741455,  785544,
    832255,  881744,  934175,  989724,  1048575, 1110928, 1176987, 1246974, 1321123, 1399681,
    1482910, 1571089, 1664511, 1763488, 1868350, 1979448, 2097151, 2221855, 2353974, 2493948};

namespace {

const uint8_t* Cell(int channel) {
  return Sb.CurrentPattern.data() + 32 * (Sb.Row - 1) + 4 * (channel - 1);
}

uint8_t CellSample(const uint8_t* cell) {
  const int number = modfile::CellSample(cell);
  // Only 31 samples exist; a larger number in a damaged file names none.
  return number <= kMaxSamples ? static_cast<uint8_t>(number) : 0;
}

// A period below every table entry (no note yet, or one above the table) counts as the table's
// highest note.
int NoteOfPeriod(uint16_t period) {
  const int n = NoteIndex(period);
  return n < 0 ? kPeriodCount : n;
}

int ClampNote(int index) {
  return std::clamp(index, 1, kPeriodCount);
}

int32_t SlideAmount(int from, int to) {
  if (Sb.Speed == 0) return 0;  // no ticks in a row: nothing to slide over
  const int64_t target = StepForPeriod(PeriodTable[ClampNote(to)]);
  const int64_t start = StepForPeriod(PeriodTable[ClampNote(from)]);
  // Rounded to the nearest integer, halves to even (the default rounding mode).
  return static_cast<int32_t>(std::lrint(static_cast<double>(target - start) / Sb.Speed));
}

uint16_t ClampBlock(uint32_t length, uint16_t low) {
  return static_cast<uint16_t>(std::clamp<uint32_t>(length, low, kMaxBlockLength));
}

void LoadPatternOfPosition() {
  const uint8_t pattern = Sb.OrderList[Sb.SongPosition];
  // An order entry past the held patterns plays as empty rows.
  if (pattern < Sb.PatternCount && Sb.PatternStore[pattern])
    std::memcpy(Sb.CurrentPattern.data(), Sb.PatternStore[pattern], Sb.CurrentPattern.size());
  else
    Sb.CurrentPattern.fill(0);
}

}  // namespace

int NoteIndex(uint16_t period) {
  for (int i = 1; i <= kPeriodCount; ++i)
    if (PeriodTable[i] < period) return i;
  return -1;
}

uint32_t StepForPeriod(uint16_t period) {
  const int i = NoteIndex(period);
  if (i < 0) return 0;
  // Low notes at low rates fall below the table; they play at its lowest step.
  const int k = std::clamp(i + 13 - static_cast<int>(Sb.RateOffset), 1, kStepCount);
  return StepTable[k];
}

void SilenceChannels() {
  for (ChannelState& channel : Sb.Channels) {
    channel.mixRoutine = MixRoutine::kSilent;
    channel.sampleData = nullptr;
    channel.sampleLength = 0;
    channel.volume = 0;
  }
}

void ResetPlayerState() {
  SilenceChannels();
  for (ChannelState& channel : Sb.Channels) channel.currentSample = 0;
  Sb.CurrentPattern.fill(0);
}

void AdvanceRow() {
  if (Sb.BreakPending) {
    Sb.BreakPending = false;
    Sb.Row = 65;
  } else {
    ++Sb.Row;
  }
  if (Sb.Row > 64) Sb.Row = 1;
  if (Sb.Row == 1) {
    ++Sb.SongPosition;
    if (Sb.SongPosition > Sb.SongLength) Sb.SongPosition = 1;
    LoadPatternOfPosition();
  }
  for (int c = 1; c <= Sb.ChannelCount && c <= kMaxChannels; ++c) {
    ChannelState& channel = Sb.Channels[c];
    channel.slideMode = 0;
    channel.rowSample = CellSample(Cell(c));
    if (channel.rowSample != 0) {
      // Channels 1, 2, 5, 6 are on the left, 3, 4, 7, 8 on the right.
      const bool right = ((c - 1) & 2) != 0;
      channel.mixRoutine = Sb.MixStereo && right ? MixRoutine::kRight : MixRoutine::kLeft;
      channel.currentSample = channel.rowSample;
      const SampleInfo& sample = Sb.SampleTable[channel.rowSample];
      channel.sampleData = sample.data;
      channel.sampleLength = sample.data ? sample.length : 0;
      channel.position = 0;
      channel.volume = sample.volume;
    }
    RowEffects(c);
  }
}

void RowEffects(int c) {
  ChannelState& channel = Sb.Channels[c];
  const uint8_t* cell = Cell(c);
  const uint8_t command = modfile::CellCommand(cell);
  const uint8_t x = modfile::CellParameter(cell);
  switch (command) {
    case modfile::kPortamentoUp: {
      channel.slideMode = 1;
      const int n = NoteOfPeriod(channel.period);
      channel.slideUp = SlideAmount(n, n + x);
      break;
    }
    case modfile::kPortamentoDown: {
      channel.slideMode = 2;
      const int n = NoteOfPeriod(channel.period);
      channel.slideDown = SlideAmount(n, n - x);
      break;
    }
    case modfile::kSampleOffset:
      channel.position = uint32_t{x} << 24;
      break;
    case modfile::kPositionJump:
      Sb.SongPosition = x;
      Sb.BreakPending = true;
      break;
    case modfile::kSetVolume:
      channel.volume = x;
      break;
    case modfile::kPatternBreak:
      Sb.BreakPending = true;
      break;
    case modfile::kExtended:
      if ((x >> 4) == modfile::kNoteCut) channel.volume = 0;
      break;
    case modfile::kSetSpeed:
      if (x <= 15) {
        Sb.Speed = x;
      } else {
        Sb.Tempo = x;
        Sb.TempoUnit = static_cast<uint16_t>(Sb.MixRate / (x * 4u));
      }
      Sb.RowLength = static_cast<uint16_t>(Sb.Speed * 105u / 10u);
      Sb.BlockLength = ClampBlock(static_cast<uint16_t>(Sb.RowLength * Sb.TempoUnit), 40);
      break;
    default:
      break;
  }
}

void UpdateChannels() {
  for (int c = 1; c <= Sb.ChannelCount && c <= kMaxChannels; ++c) {
    ChannelState& channel = Sb.Channels[c];
    if (channel.rowSample != 0) {
      channel.period = modfile::CellPeriod(Cell(c));
      channel.step = StepForPeriod(channel.period);
    }
    if (channel.currentSample != 0) {
      const SampleInfo& sample = Sb.SampleTable[channel.currentSample];
      channel.loopStart = sample.loopStart;
      channel.loopLength = sample.loopLength;
    }
    if (channel.slideMode == 1) channel.step += static_cast<uint32_t>(channel.slideUp);
    if (channel.slideMode == 2) channel.step += static_cast<uint32_t>(channel.slideDown);
  }
}

}  // namespace sbplayer
