// Everything the Sound Blaster player remembers, in one object: Sb. The fields carry the player's
// own names for its variables; the main flow and the interrupt handlers share them (the atomics
// are the ones both sides write). ResetSbPlayer puts the whole player back to its start state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_sequencer.h"

namespace sbplayer {

struct SbPlayerState {
  // The card (dsp.cpp).
  uint16_t BasePort = 0x220;  // 220h until FindBasePort sets it
  uint8_t IrqLine = 5;        // 5 until the probe finds the card's line
  uint8_t DmaChannel = 1;     // always 1
  bool CardFound = false;
  uint8_t DspMajor = 0;
  uint8_t DspMinor = 0;
  std::string DspVersionText{};
  bool MixerChip = false;
  bool StereoOutput = false;
  bool SbProMode = false;
  bool Sb16Mode = false;
  uint8_t TimeConstant = 0;

  // The mixer (mixer.cpp).
  // The four buffers of the mixer (SbStartUp allocates them; tests may point them at their own).
  uint16_t* LeftAccumulator = nullptr;
  uint16_t* RightAccumulator = nullptr;
  uint8_t* OutputBufferA = nullptr;
  uint8_t* OutputBufferB = nullptr;
  // Set: the next MixBlock writes buffer A; clear: buffer B. Flipped where a block starts.
  std::atomic<bool> NextBuffer{true};

  // The song in memory (module_loader.cpp).
  // Index 1..31; entry 0 is never used.
  std::array<SampleInfo, kMaxSamples + 1> SampleTable{};
  // Pattern blocks 0 .. PatternCount - 1; nullptr where no block is held.
  std::array<uint8_t*, kMaxPatterns> PatternStore{};
  uint8_t PatternCount = 0;
  // Positions 1..128; entry 0 is never used.
  std::array<uint8_t, kOrderListLength + 1> OrderList{};
  uint8_t SongLength = 0;        // 0..128
  uint16_t PatternSize = 1024;   // bytes of one pattern in the file: 1024 or 2048
  uint16_t ChannelCount = 4;     // 4 or 8
  uint16_t OutputShift = 2;      // 2 or 3
  bool ModuleHeld = false;       // a module has been loaded
  bool ModuleReleased = false;   // SbFreeModule has run
  std::string ModuleFileName{};  // the file ReadModuleFile reads

  // Playback control and the tick timer (playback.cpp).
  bool ExitCleanup = false;
  bool PlayerBusy = false;
  bool MixPending = true;
  uint16_t TickRate = 50;
  bool TimerInstalled = false;
  // Shared with the player's interrupt handlers.
  std::atomic<bool> FadeRequest{false};   // set by the main flow at exit
  std::atomic<uint8_t> MasterVolume{63};  // 0-64; the tick lowers it by 2 per row while fading
  uint8_t DefaultRateCode = 22;           // the mixing-rate code of the default song
  pc::ExitProc PreviousExitProc = nullptr;
  pc::InterruptHandler PreviousTimer = nullptr;
  uint16_t TickChainCounter = 0;

  // The sequencer (sequencer.cpp).
  // Index 1..8; entry 0 is never used.
  std::array<ChannelState, kMaxChannels + 1> Channels{};
  uint16_t SongPosition = 0;  // 1-based order-list position; 0 before the first row
  uint16_t Row = 0;           // 1..64; 0 before the first row
  std::array<uint8_t, 2048> CurrentPattern{};
  bool BreakPending = false;
  uint8_t Speed = 6;
  uint8_t Tempo = 125;
  uint16_t RowLength = 0;    // tempo units per row
  uint16_t TempoUnit = 10;   // output samples per tempo unit
  uint16_t BlockLength = 0;  // output samples per row
  uint16_t MixRate = 10000;  // Hz
  uint16_t RateOffset = 5;
  bool MixStereo = false;  // rows are routed to two sides (fixed when a song is loaded)

  // DMA transfers and the card interrupt (transfer.cpp).
  std::atomic<bool> StopRestart{false};    // set: the block-end interrupt starts no new block
  std::atomic<bool> BlockSwitched{false};  // the block-end interrupt started the next block
  bool InterruptAnswered = false;          // the probe saw the card's interrupt
  // Physical addresses of the two output buffers (segment x 16).
  uint32_t OutputAddressA = 0;
  uint32_t OutputAddressB = 0;
  bool Probing = false;
  uint16_t LastSb16Length = 0;
  pc::InterruptHandler SavedCardVector = nullptr;
  bool HandlerInstalled = false;
  uint8_t MaskBit = 0;
};

extern SbPlayerState Sb;

// The player as at program start, as if it had never run: the module's memory is given back,
// everything else forgotten. Only while nothing plays (no timer or card handler installed), and
// before a new machine runs the player again.
void ResetSbPlayer();

}  // namespace sbplayer
