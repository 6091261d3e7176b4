// The UltraSound module loader: a MOD file's song data and patterns into memory, its samples into
// the card's DRAM, the master volume and pans for the channel count.
#pragma once

#include <cstdint>

#include "sbplayer/mod_format.h"

namespace gusplayer {

constexpr int kGusMaxChannels = 8;
constexpr int kGusSamples = 31;  // sample tables hold samples 1-31 at indices 1-31
constexpr int kGusOrderEntries = modfile::kOrderEntries;

extern uint16_t GusChannelCount;          // 4, 6 or 8
extern uint8_t GusSampleCount;            // 31, or 15 for files without a known tag
extern modfile::Header31 GusHeader;       // the file's first 1084 bytes
extern modfile::Header15 GusShortHeader;  // its first 600, for a file without a known tag
extern uint8_t GusSongLength;             // order entries in use, at most 128
extern uint8_t GusRestartPosition;
extern uint8_t GusOrderList[kGusOrderEntries];
extern uint16_t GusPatternCount;   // highest order entry + 1 (up to 256)
extern uint8_t* GusPatternMemory;  // GusPatternCount x channels x 256 bytes, or null
extern uint16_t GusLoadError;      // 0 loaded, 1 cannot open, 3 not enough memory
extern uint32_t DramBase;          // where the next song's samples go
extern uint32_t DramNextFree;      // first DRAM byte after the loaded song

// Per sample 1-31 (index 0 unused).
extern uint32_t GusSampleDramStart[kGusSamples + 1];
extern uint16_t GusSampleLength[kGusSamples + 1];  // bytes; 0 when not stored
extern uint8_t GusSampleVolume[kGusSamples + 1];
extern uint8_t GusSampleFinetune[kGusSamples + 1];
extern uint16_t GusSampleLoopStart[kGusSamples + 1];
extern uint16_t GusSampleLoopLength[kGusSamples + 1];

constexpr int kGusPannedVoices = 16;
// Pan positions of voices 0-15 for 4, 6 and 8 channels.
extern const uint8_t GusPanTable[3][kGusPannedVoices];

constexpr uint16_t kGusLoaded = 0, kGusCannotOpen = 1, kGusNoMemory = 3;
// Loads a song from a DOS path; returns GusLoadError. What a short file lacks reads as zero.
uint16_t GusLoadFile(const char* fileName);
// Gives back the pattern memory of the loaded song.
void GusReleasePatterns();

}  // namespace gusplayer
