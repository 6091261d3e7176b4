// The sound-effect bank: extra samples in card DRAM from DramBase on, played on voices 8-19,
// which the song never uses.
#pragma once

#include <cstdint>

namespace gusplayer {

constexpr int kGusEffectSlots = 64;
constexpr uint16_t kGusBankFull = 0xFFFF;
constexpr uint8_t kGusFirstEffectVoice = 8, kGusLastEffectVoice = 19;

// Stores length bytes (each exclusive-or'ed with conversion: 80h turns unsigned data signed) and
// returns the sample's number, or kGusBankFull.
uint16_t GusAddEffectSample(const uint8_t* data, uint16_t length, uint16_t volume,
                            uint16_t loopStart, uint16_t loopLength, uint8_t conversion);
// Plays a sample at hertz on the next effect voice; mode 0 once, 8 looping.
void GusPlayEffect(uint16_t number, uint16_t hertz, uint16_t pan, uint16_t mode);
// Gives back the last added sample's DRAM.
void GusDropEffectSample();

}  // namespace gusplayer
