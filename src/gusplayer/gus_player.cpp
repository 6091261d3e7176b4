// What the rest of the program calls: song load, start, stop and fade, and the variable table.
#include "gusplayer/gus_player.h"

#include <string>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_effects.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_state.h"
#include "platform/pc.h"

namespace gusplayer {

void* GusVariableTable[kGusVariableCount + 1] = {};

namespace {
constexpr size_t kLongestName = 254;
constexpr uint16_t kFullVolume = 64;
constexpr uint32_t kStepMilliseconds = 10;
// Idle passes without a single timer interrupt after which a fade gives up waiting: the timer is
// not running, and the caller must not hang.
constexpr uint32_t kIdlePassesWithoutTimer = 200000;

// Waits until the handler has counted kStepMilliseconds more; false when the counter stands.
bool WaitOneStep() {
  const uint32_t noted = Gus.MillisecondCounter.load();
  uint32_t idle = 0;
  uint32_t last = noted;
  for (;;) {
    const uint32_t now = Gus.MillisecondCounter.load();
    if (now - noted >= kStepMilliseconds) return true;
    if (now != last) {
      last = now;
      idle = 0;
    } else if (++idle > kIdlePassesWithoutTimer) {
      return false;
    }
    pc::Idle();
  }
}
}  // namespace

void GusStartUp() {
  void* entries[kGusVariableCount + 1] = {nullptr,
                                          &Gus.GusBasePort,
                                          &Gus.GusLoadError,
                                          &Gus.MasterVolume,
                                          &Gus.MillisecondCounter,
                                          &Gus.DramNextFree,
                                          &Gus.DramBase,
                                          Gus.Channels,
                                          const_cast<uint16_t*>(GusVolumeTable),
                                          Gus.SampleDramStart,
                                          Gus.SampleLength,
                                          Gus.SampleVolume,
                                          Gus.SampleLoopStart,
                                          Gus.SampleLoopLength,
                                          Gus.EffectDramAddress,
                                          Gus.EffectLength,
                                          Gus.EffectVolume,
                                          Gus.EffectLoopStart,
                                          Gus.EffectLoopLength};
  for (int i = 0; i <= kGusVariableCount; ++i) GusVariableTable[i] = entries[i];
  GusReadConfig();
}

uint8_t GusLoadModule(std::string_view fileName) {
  const std::string name(fileName);
  GusStopPlaying();
  Gus.GusModuleLoaded = false;
  if (name.size() > kLongestName) return static_cast<uint8_t>(Gus.GusLoadError);
  Gus.GusModuleLoaded = GusLoadFile(name.c_str()) == kGusLoaded;
  return static_cast<uint8_t>(Gus.GusLoadError);
}

void GusStartPlaying() {
  if (!Gus.GusModuleLoaded || Gus.GusPlaying) return;
  GusStartTimer();
  Gus.GusPlaying = true;
}

void GusStopPlaying() {
  if (Gus.GusPlaying) GusStopTimer();
  if (Gus.GusModuleLoaded) GusReleasePatterns();
  Gus.GusPlaying = false;
  Gus.GusModuleLoaded = false;
}

void GusSetVolume(uint16_t volume) {
  const uint16_t level = volume > kFullVolume ? kFullVolume : volume;
  if (level == Gus.MasterVolume.load() || !Gus.GusPlaying) return;
  while (Gus.MasterVolume.load() != level) {
    const uint16_t master = Gus.MasterVolume.load();
    const uint16_t next = level > master ? master + 1 : master - 1;
    if (!WaitOneStep()) {
      Gus.MasterVolume = level;
      return;
    }
    Gus.MasterVolume = next;
  }
}

}  // namespace gusplayer
