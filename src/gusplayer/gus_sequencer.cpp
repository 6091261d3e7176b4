// Rows, notes and effects of the UltraSound player.
#include "gusplayer/gus_sequencer.h"

#include <algorithm>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_state.h"
#include "modformat/mod_format.h"

namespace gusplayer {

// Amiga periods by finetune row (0-7 for +0 to +7, 8-15 for -8 to -1) and note, lowest note first.
// clang-format off
extern constexpr uint16_t GusPeriodTable[kGusFinetuneRows][kGusNotes] = {
    // finetune +0
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    // finetune +1
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    // finetune +2
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    // finetune +3
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    // finetune +4
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    // finetune +5
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    // finetune +6
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    // finetune +7
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    // finetune -8
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    // finetune -7
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    // finetune -6
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    // finetune -5
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    // finetune -4
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    // finetune -3
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    // finetune -2
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    // finetune -1
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
};
// clang-format on

namespace {
constexpr std::array<uint8_t, kGusLookupPeriods> BuildNoteLookup() {
  std::array<uint8_t, kGusLookupPeriods> lookup{};
  for (int p = 0; p < kGusLookupPeriods; ++p) {
    // The note whose period is the smallest at or above p: a period between two notes counts
    // as the lower one.
    int note = kGusNotes - 1;
    while (note > 0 && GusPeriodTable[0][note] < p) --note;
    lookup[p] = static_cast<uint8_t>(note);
  }
  return lookup;
}
}  // namespace

constexpr std::array<uint8_t, kGusLookupPeriods> kNoteLookup = BuildNoteLookup();
const std::array<uint8_t, kGusLookupPeriods> GusNoteLookup = kNoteLookup;

const uint8_t GusSineTable[32] = {0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212,
                                  225, 236, 244, 250, 254, 255, 254, 250, 244, 236, 225,
                                  212, 197, 180, 162, 142, 120, 98,  74,  50,  25};

namespace {
constexpr uint8_t kRestartLimit = 120;
constexpr uint16_t kMaxVolume = 63;
constexpr uint8_t kFirstTempoParameter = 32;

uint16_t RowMinimum(const GusChannel& ch) {
  return GusPeriodTable[ch.finetuneRow][kGusNotes - 1];
}
uint16_t RowMaximum(const GusChannel& ch) {
  return GusPeriodTable[ch.finetuneRow][0];
}

void SetFrequency(GusChannel& ch) {
  ch.frequency = GusFrequencyFor(ch.period);
}

uint16_t LimitVolume(int volume) {
  return static_cast<uint16_t>(std::clamp(volume, 0, static_cast<int>(kMaxVolume)));
}

uint16_t LimitPeriod(const GusChannel& ch, int period) {
  return static_cast<uint16_t>(
      std::clamp(period, static_cast<int>(RowMinimum(ch)), static_cast<int>(RowMaximum(ch))));
}

uint8_t High(uint8_t p) {
  return p >> 4;
}
uint8_t Low(uint8_t p) {
  return p & 0x0F;
}

void TonePortamento(GusChannel& ch, uint8_t speed) {
  const int period = ch.period;
  const int target = ch.targetPeriod;
  if (period < target) ch.period = static_cast<uint16_t>(std::min(period + speed, target));
  if (period > target) ch.period = static_cast<uint16_t>(std::max(period - speed, target));
  SetFrequency(ch);
}

void Vibrato(GusChannel& ch, uint8_t speed, uint8_t depth) {
  ch.vibratoPosition = static_cast<uint8_t>(ch.vibratoPosition + 4 * speed);
  const int index = (ch.vibratoPosition >> 2) & 31;
  int delta = (GusSineTable[index] * depth) >> 7;
  if ((ch.vibratoPosition & 0x80) == 0) delta = -delta;
  ch.frequency = GusFrequencyFor(LimitPeriod(ch, ch.period + delta));
}

void StartDelayedNote(GusChannel& ch) {
  ch.state = kGusStartNote;
  ch.vibratoPosition = 0;
  ch.period = ch.targetPeriod;
  SetFrequency(ch);
}

void RowEffect(GusChannel& ch) {
  const uint8_t p = ch.parameter;
  switch (ch.command) {
    case modfile::kArpeggio: {
      const int n = GusNoteFor(ch.period);
      const uint16_t* row = GusPeriodTable[ch.finetuneRow];
      ch.arpeggioPeriods[0] = row[n];
      ch.arpeggioPeriods[1] = row[std::min(n + High(p), kGusNotes - 1)];
      ch.arpeggioPeriods[2] = row[std::min(n + Low(p), kGusNotes - 1)];
      break;
    }
    case modfile::kTonePortamento:
      if (p != 0) ch.portamentoSpeed = p;
      ch.parameter = ch.portamentoSpeed;
      break;
    case modfile::kVibrato:
      if (Low(p) != 0) ch.vibratoDepth = Low(p);
      if (High(p) != 0) ch.vibratoSpeed = static_cast<uint8_t>(p & 0xF0);
      ch.parameter = static_cast<uint8_t>(ch.vibratoSpeed | ch.vibratoDepth);
      break;
    case modfile::kSampleOffset: {
      uint32_t offset = p * 256u;
      if (offset >= ch.end) offset = ch.end == 0 ? 0 : ch.end - 1u;
      ch.sampleOffset = static_cast<uint16_t>(offset);
      break;
    }
    case modfile::kPositionJump:
      Gus.Row = kGusRows - 1;
      Gus.SongPosition = p;
      break;
    case modfile::kSetVolume:
      ch.volume = std::min<uint16_t>(p, kMaxVolume);
      break;
    case modfile::kPatternBreak: {
      Gus.Row = kGusRows - 1;
      const uint8_t limited = std::min<uint8_t>(p, 0x63);
      Gus.BreakRow = static_cast<uint16_t>(High(limited) * 10 + Low(limited));
      break;
    }
    case modfile::kExtended:
      switch (High(p)) {
        case modfile::kPortamentoUp:
          ch.period = LimitPeriod(ch, ch.period - Low(p));
          SetFrequency(ch);
          break;
        case modfile::kPortamentoDown:
          ch.period = LimitPeriod(ch, ch.period + Low(p));
          SetFrequency(ch);
          break;
        case modfile::kVolumeSlide:
          ch.volume = LimitVolume(ch.volume + Low(p));
          break;
        case modfile::kPositionJump:
          ch.volume = LimitVolume(ch.volume - Low(p));
          break;
        default:
          break;
      }
      break;
    case modfile::kSetSpeed:
      if (p == 0) break;
      if (p < kFirstTempoParameter) {
        Gus.Speed = p;
        Gus.TickCountdown = p;
      } else {
        Gus.TempoIncrement = GusTempoIncrementFor(p * 2u / 5u);
      }
      break;
    default:
      break;
  }
}

void TickEffect(GusChannel& ch) {
  const uint8_t p = ch.parameter;
  switch (ch.command) {
    case modfile::kArpeggio:
      ch.frequency = GusFrequencyFor(ch.arpeggioPeriods[ch.arpeggioStep]);
      break;
    case modfile::kPortamentoUp:
      ch.period = LimitPeriod(ch, ch.period - p);
      SetFrequency(ch);
      break;
    case modfile::kPortamentoDown:
      ch.period = LimitPeriod(ch, ch.period + p);
      SetFrequency(ch);
      break;
    case modfile::kTonePortamento:
      TonePortamento(ch, p);
      break;
    case modfile::kVibrato:
      Vibrato(ch, High(p), Low(p));
      break;
    case modfile::kTonePortamentoVolumeSlide:
      ch.volume = LimitVolume(ch.volume + High(p) - Low(p));
      TonePortamento(ch, ch.portamentoSpeed);
      break;
    case modfile::kVibratoVolumeSlide:
      ch.volume = LimitVolume(ch.volume + High(p) - Low(p));
      Vibrato(ch, ch.vibratoSpeed >> 4, ch.vibratoDepth);
      break;
    case modfile::kVolumeSlide:
      if (High(p) != 0) {
        ch.volume = LimitVolume(ch.volume + High(p));
      } else {
        ch.volume = LimitVolume(ch.volume - Low(p));
      }
      break;
    case modfile::kExtended: {
      const bool due = Low(p) == static_cast<uint8_t>(ch.tickCounter);
      if (!due) break;
      switch (High(p)) {
        case modfile::kSampleOffset:
          ch.tickCounter = 0;
          ch.state = kGusStartNote;
          break;
        case modfile::kSetVolume:
          ch.period = 0;
          ch.frequency = 0;
          break;
        case modfile::kPatternBreak:
          StartDelayedNote(ch);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

void TakeSample(GusChannel& ch, uint8_t s) {
  ch.previousSampleNumber = ch.sampleNumber;
  ch.sampleNumber = s;
  ch.volume = std::min<uint16_t>(Gus.SampleVolume[s], kMaxVolume);
  ch.state = kGusNewSample;
  ch.sampleStart = Gus.SampleDramStart[s];
  ch.finetuneRow = Gus.SampleFinetune[s] & 0x0F;
  ch.voiceMode = gf1::kVoiceOnce;
  ch.end = Gus.SampleLength[s];
  ch.loopStart = Gus.SampleLoopStart[s];
  ch.loopLength = Gus.SampleLoopLength[s];
  if (ch.loopLength > 2) {
    ch.voiceMode = gf1::kVoiceLoop;
    if (static_cast<uint32_t>(ch.loopStart) + ch.loopLength <= ch.end)
      ch.end = static_cast<uint16_t>(ch.loopStart + ch.loopLength);
  }
}

void StartPattern() {
  if (Gus.SongPosition >= Gus.SongLength)
    Gus.SongPosition = Gus.RestartPosition < kRestartLimit ? Gus.RestartPosition : 0;
  // The song length is at most 128 and the restart position below 120: the entry exists.
  const uint8_t pattern = Gus.GusOrderList[Gus.SongPosition % kGusOrderEntries];
  Gus.Row = Gus.BreakRow < kGusRows ? Gus.BreakRow : 0;
  Gus.BreakRow = 0;
  Gus.RowOffset = (pattern * 256u + Gus.Row * 4u) * Gus.ChannelCount;
  ++Gus.SongPosition;
}

void ReadRow() {
  Gus.TickCountdown = Gus.Speed;
  if (Gus.Row >= kGusRows) StartPattern();
  const uint8_t* cells = Gus.PatternMemory + Gus.RowOffset;
  for (int c = 0; c < Gus.ChannelCount; ++c) {
    GusChannel& ch = Gus.Channels[c];
    const uint8_t* cell = cells + 4 * c;
    ch.previousVolume = ch.volume;
    const uint8_t s = modfile::CellSample(cell);
    // Numbers past the song's own samples name nothing this song loaded.
    if (s != 0 && s <= Gus.SampleCount) TakeSample(ch, s);
    const uint8_t command = modfile::CellCommand(cell);
    const uint8_t parameter = modfile::CellParameter(cell);
    const uint16_t period = modfile::CellPeriod(cell);
    const bool noteDelay = command == modfile::kExtended && High(parameter) == modfile::kNoteDelay;
    if (period != 0) {
      ch.targetPeriod = GusPeriodTable[ch.finetuneRow][GusNoteFor(period)];
      if (command == modfile::kTonePortamento || command == modfile::kTonePortamentoVolumeSlide) {
        // The note only becomes the portamento's target.
      } else if (noteDelay) {
        ch.state = kGusNothingToStart;
      } else {
        ch.state = kGusStartNote;
        ch.vibratoPosition = 0;
        ch.period = ch.targetPeriod;
        SetFrequency(ch);
      }
    }
    ch.arpeggioStep = 0;
    ch.command = command;
    ch.parameter = parameter;
    if (command >= modfile::kTremolo &&
        !(command == modfile::kExtended && (High(parameter) == modfile::kNoteCut || noteDelay)))
      SetFrequency(ch);
    RowEffect(ch);
    ch.tickCounter = 0;
  }
  ++Gus.Row;
  Gus.RowOffset += Gus.ChannelCount * 4u;
}
}  // namespace

uint8_t GusNoteFor(uint32_t period) {
  return period < kGusLookupPeriods ? GusNoteLookup[period] : 0;
}

void GusRewindSong() {
  Gus.Row = kGusRows;
  Gus.SongPosition = 0;
  Gus.Speed = 6;
  Gus.TickCountdown = 1;
  Gus.BreakRow = 0;
}

void GusTick() {
  if (Gus.PatternMemory == nullptr) return;
  if (--Gus.TickCountdown == 0) {
    ReadRow();
    return;
  }
  for (int c = 0; c < Gus.ChannelCount; ++c) {
    GusChannel& ch = Gus.Channels[c];
    ch.previousVolume = ch.volume;
    ++ch.tickCounter;
    ch.arpeggioStep = static_cast<uint16_t>((ch.arpeggioStep + 1) % 3);
    if (ch.command == 0 && ch.parameter == 0) continue;
    TickEffect(ch);
  }
}

}  // namespace gusplayer
