// Stand-ins until the player lands: every operation does nothing, the load fails with 1.
#include "gusplayer/gus_player.h"

namespace {
uint32_t dramBase = 0;
uint32_t dramNextFree = 0;
}  // namespace

void* GusVariableTable[kGusVariableCount + 1] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                              &dramNextFree, &dramBase};

void GusStartUp() {}
void GusReadConfig() {}
void GusResetCard() {}
uint8_t GusLoadModule(std::string_view) { return 1; }
void GusStartPlaying() {}
void GusStopPlaying() {}
void GusSetVolume(uint8_t) {}
