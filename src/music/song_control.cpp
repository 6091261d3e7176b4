// The song operations, one sequence per player.
#include "music/song_control.h"

#include <cstdint>

#include "gusplayer/gus_player.h"
#include "platform/pc.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_state.h"

namespace music {

namespace {

constexpr uint16_t kGusFullVolume = 64;
// The music chooser loads at mixing-rate code 22 whatever the configured rate.
constexpr uint8_t kChangeMusicRateCode = 22;
// The Sound Blaster's fade is lowered by its timer interrupt; when no song advances (a failed
// change of song, no block-end interrupts) the volume stands still, so the wait also ends after
// 500 ms of machine time without a change.
constexpr int kFadeStallMs = 500;

void WaitForSoundBlasterFade() {
  sbplayer::Sb.FadeRequest = true;
  uint8_t last = sbplayer::Sb.MasterVolume.load();
  int unchangedMs = 0;
  while (last != 0 && unchangedMs < kFadeStallMs) {
    pc::DelayMs(1);
    const uint8_t now = sbplayer::Sb.MasterVolume.load();
    unchangedMs = now == last ? unchangedMs + 1 : 0;
    last = now;
  }
}

SongLoad FromSoundBlaster(int16_t result) {
  if (result == 0) return SongLoad::kLoaded;
  return result == -1 ? SongLoad::kCannotOpen : SongLoad::kRefused;
}

SongLoad FromUltraSound(uint8_t result) {
  if (result == 0) return SongLoad::kLoaded;
  return result == 1 ? SongLoad::kCannotOpen : SongLoad::kRefused;
}

SongLoad StartSoundBlasterSong(std::string_view dosPath, uint8_t rateCode) {
  const SongLoad load = FromSoundBlaster(sbplayer::SbLoadModule(dosPath, rateCode));
  if (load == SongLoad::kLoaded) sbplayer::SbStartPlaying();
  return load;
}

SongLoad StartUltraSoundSong(std::string_view dosPath) {
  // The new samples go from the start of the card's memory; the next song's after them.
  gusplayer::SetGusVariable<gusplayer::kGusVarDramBase>(0);
  const SongLoad load = FromUltraSound(gusplayer::GusLoadModule(dosPath));
  gusplayer::SetGusVariable<gusplayer::kGusVarDramBase>(
      gusplayer::GusVariableOr<gusplayer::kGusVarDramNextFree>(0));
  gusplayer::GusStartPlaying();  // does nothing after a failed load
  gusplayer::GusSetVolume(kGusFullVolume);
  return load;
}

}  // namespace

SongLoad StartSong(Device device, std::string_view dosPath) {
  switch (device) {
    case Device::kSoundBlaster:
      return StartSoundBlasterSong(dosPath, sbplayer::Sb.DefaultRateCode);
    case Device::kUltraSound:
      return StartUltraSoundSong(dosPath);
    case Device::kNone:
      break;
  }
  return SongLoad::kLoaded;
}

void StopSong(Device device, Ending ending) {
  switch (device) {
    case Device::kSoundBlaster:
      if (ending == Ending::kFadeOut) WaitForSoundBlasterFade();
      sbplayer::SbStopPlaying();
      break;
    case Device::kUltraSound:
      if (ending == Ending::kFadeOut) gusplayer::GusSetVolume(0);
      gusplayer::GusStopPlaying();
      break;
    case Device::kNone:
      break;
  }
}

void ReleaseCard(Device device) {
  switch (device) {
    case Device::kSoundBlaster:
      sbplayer::SbFreeModule();
      sbplayer::SbResetDsp();
      break;
    case Device::kUltraSound:
      gusplayer::GusResetCard();
      break;
    case Device::kNone:
      break;
  }
}

SongLoad ReplaceSong(Device device, std::string_view dosPath) {
  // The UltraSound fades its old song out; the Sound Blaster's stops where it is.
  switch (device) {
    case Device::kSoundBlaster:
      StopSong(device, Ending::kCut);
      ReleaseCard(device);
      return StartSoundBlasterSong(dosPath, kChangeMusicRateCode);
    case Device::kUltraSound:
      StopSong(device, Ending::kFadeOut);
      ReleaseCard(device);
      return StartUltraSoundSong(dosPath);
    case Device::kNone:
      break;
  }
  return SongLoad::kLoaded;
}

}  // namespace music
