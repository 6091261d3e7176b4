// The Sound Blaster module player: what the rest of the program calls. The few variables the
// main flow reads or sets (FadeRequest, MasterVolume, DefaultRateCode) are fields of the player's
// state, Sb (sbplayer/sb_state.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace sbplayer {

void SbStartUp();  // module initialisation: exit handler, mixing buffers
void SbSetExitCleanup(uint8_t flag);
bool SbDetect();      // true when a card was found
void SbReportCard();  // prints what was found (text mode)
bool SbResetDsp();
void SbSetRowLength(uint16_t value);
void SbSetMixRate(uint8_t code);  // 8, 10, 13, 16 or 22
// 0 loaded; -1 the file cannot be opened; -3 the module could not be read.
int16_t SbLoadModule(std::string_view fileName, uint8_t rateCode);
void SbStartPlaying();
void SbStopPlaying();
void SbFreeModule();

}  // namespace sbplayer
