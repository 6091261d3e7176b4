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
#include "sbplayer/sb_state.h"
#include "sbplayer/sb_transfer.h"

namespace sbplayer {

namespace {

constexpr uint32_t kPitInputHz = 1193180;
constexpr uint16_t kPitCommand = 0x43, kPitChannel0 = 0x40;
constexpr uint8_t kPitChannel0Mode3 = 0x36;
constexpr uint8_t kTimerVector = 8;
constexpr uint16_t kTicksPerChainedCall = 58;
constexpr uint8_t kFadeStep = 2;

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
  return Sb.NextBuffer.load() ? Sb.OutputAddressA : Sb.OutputAddressB;
}

}  // namespace

void SbStartUp() {
  Sb.ExitCleanup = false;
  Sb.PreviousExitProc = pc::GetExitProc();
  pc::SetExitProc(SbExitHandler);
  Sb.ModuleReleased = false;
  Sb.ModuleHeld = false;
  Sb.SongPosition = 0;
  Sb.Row = 0;
  Sb.RateOffset = 5;
  for (ChannelState& channel : Sb.Channels) channel.currentSample = 0;
  Sb.MixPending = true;
  Sb.TempoUnit = 10;
  SilenceChannels();
  const pc::DosBlock left = AllocateMixBuffer();
  const pc::DosBlock right = AllocateMixBuffer();
  const pc::DosBlock a = AllocateMixBuffer();
  const pc::DosBlock b = AllocateMixBuffer();
  Sb.LeftAccumulator = reinterpret_cast<uint16_t*>(left.data);
  Sb.RightAccumulator = reinterpret_cast<uint16_t*>(right.data);
  Sb.OutputBufferA = a.data;
  Sb.OutputBufferB = b.data;
  Sb.OutputAddressA = PhysicalAddress(a);
  Sb.OutputAddressB = PhysicalAddress(b);
  Sb.NextBuffer.store(true);
}

void SbSetExitCleanup(uint8_t flag) {
  Sb.ExitCleanup = flag != 0;
}

void SbSetRowLength(uint16_t value) {
  Sb.RowLength = value;
}

int16_t SbLoadModule(std::string_view fileName, uint8_t rateCode) {
  // The song in memory is about to change: the tick must not be mixing it.
  SbStopPlaying();
  Sb.FadeRequest.store(false);
  Sb.MasterVolume.store(63);
  Sb.ModuleFileName = std::string(fileName.substr(0, 255));
  const pc::FileHandle probe = pc::DosOpen(Sb.ModuleFileName, pc::OpenMode::kRead);
  if (probe == pc::kNoFile) return -1;
  pc::DosClose(probe);
  Sb.ModuleHeld = true;
  if (Sb.SbProMode) {
    const uint8_t output = MixerRead(0x0E);
    MixerWrite(0x0E, Sb.StereoOutput ? (output | 0x02) : (output & 0xFD));
  }
  ResetPlayerState();
  if (!ReadModuleFile()) return -3;
  Sb.MixStereo = Sb.StereoOutput;
  Sb.BlockSwitched.store(false);
  Sb.PlayerBusy = false;
  SbSetMixRate(rateCode);
  Sb.Speed = 6;
  Sb.RowLength = 63;
  Sb.Tempo = 125;
  Sb.TempoUnit = static_cast<uint16_t>(Sb.MixRate / 500);
  Sb.BlockLength = static_cast<uint16_t>(
      std::clamp<uint32_t>(Sb.RowLength * Sb.TempoUnit, 100, kMaxBlockLength));
  AdvanceRow();
  SetTimeConstant(Sb.TimeConstant);
  UpdateChannels();
  DspWrite(kDspSpeakerOn);
  if (Sb.Sb16Mode || Sb.SbProMode) {
    ApplyMixerTone();
    SetMixerBalance(12);
    SetMixerVolume(29);
  }
  return 0;
}

void SbStartPlaying() {
  if (Sb.TimerInstalled) return;  // already playing
  Sb.MasterVolume.store(64);
  Sb.StopRestart.store(false);
  MixBlock();
  StartBlock(Sb.BlockLength, Sb.BlockLength, NextAddress());
  Sb.NextBuffer.store(!Sb.NextBuffer.load());
  Sb.MixPending = true;
  AdvanceRow();
  UpdateChannels();
  Sb.ModuleHeld = true;
  InstallTimer(TimerInterrupt, Sb.TickRate);
}

void SbStopPlaying() {
  Sb.StopRestart.store(true);
  RestoreTimer();
}

void InstallTimer(void (*handler)(), uint16_t rate) {
  pc::InterruptsOff cli;
  const uint32_t divisor = kPitInputHz / (rate ? rate : 1);
  pc::PortWrite8(kPitCommand, kPitChannel0Mode3);
  pc::PortWrite8(kPitChannel0, static_cast<uint8_t>(divisor));
  pc::PortWrite8(kPitChannel0, static_cast<uint8_t>(divisor >> 8));
  // Installed twice, the second would save our own handler as the one to chain to.
  if (!Sb.TimerInstalled) Sb.PreviousTimer = pc::GetVector(kTimerVector);
  pc::SetVector(kTimerVector, handler);
  Sb.TimerInstalled = true;
  Sb.TickChainCounter = 0;
}

void RestoreTimer() {
  if (!Sb.TimerInstalled) return;  // the vector saved is only ours to put back once
  pc::InterruptsOff cli;
  pc::PortWrite8(kPitCommand, kPitChannel0Mode3);
  pc::PortWrite8(kPitChannel0, 0);
  pc::PortWrite8(kPitChannel0, 0);
  pc::SetVector(kTimerVector, Sb.PreviousTimer);
  Sb.TimerInstalled = false;
}

void TimerInterrupt() {
  if (++Sb.TickChainCounter >= kTicksPerChainedCall) {
    Sb.TickChainCounter = 0;
    pc::CallHandler(Sb.PreviousTimer);
  }
  if (!Sb.PlayerBusy) PlayerTick();
  pc::PortWrite8(0x20, 0x20);
}

void PlayerTick() {
  if (Sb.PlayerBusy) return;
  Sb.PlayerBusy = true;
  if (Sb.MixPending) {
    MixBlock();
    Sb.MixPending = false;
  } else if (Sb.BlockSwitched.load()) {
    AdvanceRow();
    UpdateChannels();
    Sb.MixPending = true;
    Sb.BlockSwitched.store(false);
    const uint8_t volume = Sb.MasterVolume.load();
    if (Sb.FadeRequest.load() && volume >= kFadeStep)
      Sb.MasterVolume.store(static_cast<uint8_t>(volume - kFadeStep));
  }
  Sb.PlayerBusy = false;
}

void SbExitHandler() {
  pc::SetExitProc(Sb.PreviousExitProc);
  // A program that ends while the song plays must not leave the timer pointing at the player.
  if (Sb.TimerInstalled) SbStopPlaying();
  if (!Sb.ExitCleanup) return;
  // Freeing is safe to repeat, so a song loaded after an earlier release is given back too.
  if (Sb.ModuleHeld) SbFreeModule();
  ReleaseIrq();
}

}  // namespace sbplayer
