// Everything the UltraSound player remembers, in one object: Gus. The fields carry the player's
// own names where it has them (GusBasePort, DramBase, MillisecondCounter, ...) and the plain names
// otherwise; the main flow and the timer handler share them. ResetGusPlayer puts the whole player
// back to its start state.
#pragma once

#include <atomic>
#include <cstdint>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_effects.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_sequencer.h"
#include "modformat/mod_format.h"
#include "platform/pc.h"

namespace gusplayer {

struct GusPlayerState {
  // The card (gus_card.cpp).
  uint16_t GusBasePort = 0x220;  // the card's I/O base; 220h until "ULTRASND" says otherwise
  uint16_t GusMixerValue = 1;    // written to the mix control port by GusResetCard
  bool CardFound = false;        // the last GusResetCard found a card at GusBasePort
  uint16_t GusFrequencyTable[kGusFrequencyEntries] = {};  // GF1 frequency value by period 0-908

  // The clock and the channels (gus_clock.cpp).
  GusChannel Channels[kGusMaxChannels] = {};
  uint32_t TempoIncrement = 0;                  // added at every interrupt
  uint32_t TempoAccumulator = 0;                // a tick when the addition carries
  uint16_t PhaseCounter = 0;                    // interrupts since the last tick
  std::atomic<uint32_t> MillisecondCounter{0};  // interrupts since GusStartTimer
  uint16_t ChainCountdown = 0;
  pc::InterruptHandler PreviousTimerHandler = nullptr;
  // Set while a tick or a pass runs, so that an interrupt arriving meanwhile skips the song work.
  std::atomic<bool> SongWorkRunning{false};

  // The sound-effect bank (gus_effects.cpp).
  uint16_t EffectCount = 0;
  uint16_t EffectMasterVolume = 64;
  uint16_t NextEffectVoice = kGusFirstEffectVoice;  // 8-19
  uint32_t EffectDramAddress[kGusEffectSlots] = {};
  uint16_t EffectLength[kGusEffectSlots] = {};
  uint16_t EffectVolume[kGusEffectSlots] = {};
  uint16_t EffectLoopStart[kGusEffectSlots] = {};
  uint16_t EffectLoopLength[kGusEffectSlots] = {};

  // The song in memory (gus_loader.cpp).
  uint16_t ChannelCount = 4;        // 4, 6 or 8
  uint8_t SampleCount = 31;         // 31, or 15 for files without a known tag
  modfile::Header31 Header{};       // the file's first 1084 bytes
  modfile::Header15 ShortHeader{};  // its first 600, for a file without a known tag
  uint8_t SongLength = 0;           // order entries in use, at most 128
  uint8_t RestartPosition = 0;
  uint8_t GusOrderList[kGusOrderEntries] = {};
  uint16_t PatternCount = 0;         // highest order entry + 1 (up to 256)
  uint8_t* PatternMemory = nullptr;  // PatternCount x channels x 256 bytes, or null
  uint16_t GusLoadError = 0;         // 0 loaded, 1 cannot open, 3 not enough memory
  uint32_t DramBase = 0;             // where the next song's samples go
  uint32_t DramNextFree = 0;         // first DRAM byte after the loaded song
  // Per sample 1-31 (index 0 unused).
  uint32_t SampleDramStart[kGusSamples + 1] = {};
  uint16_t SampleLength[kGusSamples + 1] = {};  // bytes; 0 when not stored
  uint8_t SampleVolume[kGusSamples + 1] = {};
  uint8_t SampleFinetune[kGusSamples + 1] = {};
  uint16_t SampleLoopStart[kGusSamples + 1] = {};
  uint16_t SampleLoopLength[kGusSamples + 1] = {};
  pc::DosBlock PatternBlock{};

  // The interface's flags and the master volume (gus_player.cpp).
  bool GusModuleLoaded = false;  // the last load succeeded and the song has not been stopped since
  bool GusPlaying = false;       // the timer handler is installed
  // 0-64; lowered and raised by GusSetVolume in the main flow, read by the passes in the handler.
  std::atomic<uint16_t> MasterVolume{0};

  // The sequencer (gus_sequencer.cpp).
  uint16_t SongPosition = 0;  // order entry of the pattern to start next
  uint16_t Row = kGusRows;    // row about to be played; 64 or more starts a pattern
  uint16_t BreakRow = 0;      // row the next pattern starts at
  uint16_t Speed = 6;         // ticks per row
  uint16_t TickCountdown = 1;
  uint32_t RowOffset = 0;  // the current row's first cell, from the pattern memory's start
};

extern GusPlayerState Gus;

// The player as at program start, its GusVariableTable empty again. Only while nothing plays
// (no timer handler installed), and before a new machine runs the player again; the card's
// memory and the song's DOS block belong to the machine that ran it.
void ResetGusPlayer();

}  // namespace gusplayer
