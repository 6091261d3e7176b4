// Start-up, loading, starting and stopping the song, and the tick that drives it.
#include <algorithm>
#include <vector>

#include "platform/pc.h"
#include "sbplayer/sb_dsp.h"
#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_playback.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_transfer.h"

namespace sbplayer {

std::atomic<bool> FadeRequest{false};
std::atomic<uint8_t> MasterVolume{63};
uint8_t DefaultRateCode = 22;

bool ExitCleanup = false;
bool PlayerBusy = false;
bool MixPending = true;
uint16_t TickRate = 50;
bool TimerInstalled = false;

namespace {

constexpr uint32_t kPitInputHz = 1193180;
constexpr uint16_t kPitCommand = 0x43, kPitChannel0 = 0x40;
constexpr uint8_t kPitChannel0Mode3 = 0x36;
constexpr uint8_t kTimerVector = 8;
constexpr uint16_t kTicksPerChainedCall = 58;
constexpr uint8_t kFadeStep = 2;

pc::ExitProc PreviousExitProc = nullptr;
pc::InterruptHandler PreviousTimer = nullptr;
uint16_t TickChainCounter = 0;

// A block that the 8237 can reach in one transfer: it does not cross a 64 KB physical boundary.
pc::DosBlock AllocateMixBuffer() {
  std::vector<pc::DosBlock> crossing;
  pc::DosBlock chosen;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const pc::DosBlock block = pc::DosAllocate(kMixBufferBytes);
    if (block.segment == 0) break;
    const uint32_t physical = uint32_t{block.segment} * 16;
    if ((physical & 0xFFFF) + kMixBufferBytes <= 0x10000) {
      chosen = block;
      break;
    }
    crossing.push_back(block);  // kept until a good block is found, so it is not offered again
  }
  for (const pc::DosBlock& block : crossing) pc::DosFree(block);
  return chosen;
}

uint32_t PhysicalAddress(const pc::DosBlock& block) {
  return uint32_t{block.segment} * 16;
}

uint32_t NextAddress() {
  return NextBuffer.load() ? OutputAddressA : OutputAddressB;
}

}  // namespace

void SbStartUp() {
  ExitCleanup = false;
  PreviousExitProc = pc::GetExitProc();
  pc::SetExitProc(SbExitHandler);
  ModuleReleased = false;
  ModuleHeld = false;
  SongPosition = 0;
  Row = 0;
  RateOffset = 5;
  for (ChannelState& channel : Channels) channel.currentSample = 0;
  MixPending = true;
  TempoUnit = 10;
  SilenceChannels();
  const pc::DosBlock left = AllocateMixBuffer();
  const pc::DosBlock right = AllocateMixBuffer();
  const pc::DosBlock a = AllocateMixBuffer();
  const pc::DosBlock b = AllocateMixBuffer();
  LeftAccumulator = reinterpret_cast<uint16_t*>(left.data);
  RightAccumulator = reinterpret_cast<uint16_t*>(right.data);
  OutputBufferA = a.data;
  OutputBufferB = b.data;
  OutputAddressA = PhysicalAddress(a);
  OutputAddressB = PhysicalAddress(b);
  NextBuffer.store(true);
}

void SbSetExitCleanup(uint8_t flag) {
  ExitCleanup = flag != 0;
}

void SbSetRowLength(uint16_t value) {
  RowLength = value;
}

int16_t SbLoadModule(std::string_view fileName, uint8_t rateCode) {
  // The song in memory is about to change: the tick must not be mixing it.
  SbStopPlaying();
  FadeRequest.store(false);
  MasterVolume.store(63);
  ModuleFileName = std::string(fileName.substr(0, 255));
  const pc::FileHandle probe = pc::DosOpen(ModuleFileName, pc::OpenMode::kRead);
  if (probe == pc::kNoFile) return -1;
  pc::DosClose(probe);
  ModuleHeld = true;
  if (SbProMode) {
    const uint8_t output = MixerRead(0x0E);
    MixerWrite(0x0E, StereoOutput ? (output | 0x02) : (output & 0xFD));
  }
  ResetPlayerState();
  if (!ReadModuleFile()) return -3;
  MixStereo = StereoOutput;
  BlockSwitched.store(false);
  PlayerBusy = false;
  SbSetMixRate(rateCode);
  Speed = 6;
  RowLength = 63;
  Tempo = 125;
  TempoUnit = static_cast<uint16_t>(MixRate / 500);
  BlockLength =
      static_cast<uint16_t>(std::clamp<uint32_t>(RowLength * TempoUnit, 100, kMaxBlockLength));
  AdvanceRow();
  SetTimeConstant(TimeConstant);
  UpdateChannels();
  DspWrite(kDspSpeakerOn);
  if (Sb16Mode || SbProMode) {
    ApplyMixerTone();
    SetMixerBalance(12);
    SetMixerVolume(29);
  }
  return 0;
}

void SbStartPlaying() {
  if (TimerInstalled) return;  // already playing
  MasterVolume.store(64);
  StopRestart.store(false);
  MixBlock();
  StartBlock(BlockLength, BlockLength, NextAddress());
  NextBuffer.store(!NextBuffer.load());
  MixPending = true;
  AdvanceRow();
  UpdateChannels();
  ModuleHeld = true;
  InstallTimer(TimerInterrupt, TickRate);
}

void SbStopPlaying() {
  StopRestart.store(true);
  RestoreTimer();
}

void InstallTimer(void (*handler)(), uint16_t rate) {
  pc::InterruptsOff cli;
  const uint32_t divisor = kPitInputHz / (rate ? rate : 1);
  pc::PortWrite8(kPitCommand, kPitChannel0Mode3);
  pc::PortWrite8(kPitChannel0, static_cast<uint8_t>(divisor));
  pc::PortWrite8(kPitChannel0, static_cast<uint8_t>(divisor >> 8));
  // Installed twice, the second would save our own handler as the one to chain to.
  if (!TimerInstalled) PreviousTimer = pc::GetVector(kTimerVector);
  pc::SetVector(kTimerVector, handler);
  TimerInstalled = true;
  TickChainCounter = 0;
}

void RestoreTimer() {
  if (!TimerInstalled) return;  // the vector saved is only ours to put back once
  pc::InterruptsOff cli;
  pc::PortWrite8(kPitCommand, kPitChannel0Mode3);
  pc::PortWrite8(kPitChannel0, 0);
  pc::PortWrite8(kPitChannel0, 0);
  pc::SetVector(kTimerVector, PreviousTimer);
  TimerInstalled = false;
}

void TimerInterrupt() {
  if (++TickChainCounter >= kTicksPerChainedCall) {
    TickChainCounter = 0;
    pc::CallHandler(PreviousTimer);
  }
  if (!PlayerBusy) PlayerTick();
  pc::PortWrite8(0x20, 0x20);
}

void PlayerTick() {
  if (PlayerBusy) return;
  PlayerBusy = true;
  if (MixPending) {
    MixBlock();
    MixPending = false;
  } else if (BlockSwitched.load()) {
    AdvanceRow();
    UpdateChannels();
    MixPending = true;
    BlockSwitched.store(false);
    const uint8_t volume = MasterVolume.load();
    if (FadeRequest.load() && volume >= kFadeStep)
      MasterVolume.store(static_cast<uint8_t>(volume - kFadeStep));
  }
  PlayerBusy = false;
}

void SbExitHandler() {
  pc::SetExitProc(PreviousExitProc);
  // A program that ends while the song plays must not leave the timer pointing at the player.
  if (TimerInstalled) SbStopPlaying();
  if (!ExitCleanup) return;
  // Freeing is safe to repeat, so a song loaded after an earlier release is given back too.
  if (ModuleHeld) SbFreeModule();
  ReleaseIrq();
}

}  // namespace sbplayer
