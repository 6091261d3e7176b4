// The UltraSound module loader: a MOD file's song data and patterns into memory, its samples into
// the card's DRAM, the master volume and pans for the channel count.
#pragma once

#include <cstdint>

#include "modformat/mod_format.h"

namespace gusplayer {

constexpr int kGusMaxChannels = 8;
constexpr int kGusSamples = 31;  // sample tables hold samples 1-31 at indices 1-31
constexpr int kGusOrderEntries = modfile::kOrderEntries;

constexpr int kGusPannedVoices = 16;
// Pan positions of voices 0-15 for 4, 6 and 8 channels.
extern const uint8_t GusPanTable[3][kGusPannedVoices];

constexpr uint16_t kGusLoaded = 0, kGusCannotOpen = 1, kGusNoMemory = 3;
// Loads a song from a DOS path; returns GusLoadError. What a short file lacks reads as zero.
uint16_t GusLoadFile(const char* fileName);
// Gives back the pattern memory of the loaded song.
void GusReleasePatterns();

}  // namespace gusplayer
