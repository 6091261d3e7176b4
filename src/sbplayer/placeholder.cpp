// Stand-ins until the player lands: every operation does nothing, the load fails with -1.
#include "sbplayer/sb_player.h"

std::atomic<bool> FadeRequest{false};
std::atomic<uint8_t> MasterVolume{63};
uint8_t DefaultRateCode = 22;

void SbStartUp() {}
void SbSetExitCleanup(uint8_t) {}
bool SbDetect() { return false; }
void SbReportCard() {}
bool SbResetDsp() { return false; }
void SbSetRowLength(uint16_t) {}
void SbSetMixRate(uint8_t) {}
int16_t SbLoadModule(std::string_view, uint8_t) { return -1; }
void SbStartPlaying() {}
void SbStopPlaying() {}
void SbFreeModule() {}
