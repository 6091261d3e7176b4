// The Sound Blaster player's module store: the samples, patterns and order list of the one song
// in memory, read from a MOD file by ReadModuleFile and given back by SbFreeModule.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sbplayer {

constexpr int kMaxSamples = 31;
constexpr int kMaxPatterns = 255;         // the pattern count is held in 8 bits
constexpr int kPatternBlockBytes = 2048;  // 64 rows x 8 cell slots x 4 bytes
constexpr int kRowSlotBytes = 32;
constexpr int kOrderListLength = 128;

struct SampleInfo {
  uint8_t* data = nullptr;  // the sample's block, nullptr for an empty sample
  uint16_t length = 0;      // bytes
  uint16_t loopStart = 0;   // bytes from the start of the sample
  uint16_t loopLength = 0;  // bytes
  uint8_t volume = 0;       // the header's byte as stored
};

// Reads ModuleFileName into the store. False when the file cannot be opened, or when it is
// damaged (cut short, a sample or pattern past its end) or memory runs out; then nothing of it
// is held.
bool ReadModuleFile();

// Gives back every pattern and sample block the store holds; nothing else changes.
void ReleaseModuleBlocks();

}  // namespace sbplayer
