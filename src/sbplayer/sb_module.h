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

// Index 1..31; entry 0 is never used.
extern std::array<SampleInfo, kMaxSamples + 1> SampleTable;
// Pattern blocks 0 .. PatternCount - 1; nullptr where no block is held.
extern std::array<uint8_t*, kMaxPatterns> PatternStore;
extern uint8_t PatternCount;
// Positions 1..128; entry 0 is never used.
extern std::array<uint8_t, kOrderListLength + 1> OrderList;
extern uint8_t SongLength;          // 0..128
extern uint16_t PatternSize;        // bytes of one pattern in the file: 1024 or 2048
extern uint16_t ChannelCount;       // 4 or 8
extern uint16_t OutputShift;        // 2 or 3
extern bool ModuleHeld;             // a module has been loaded
extern bool ModuleReleased;         // SbFreeModule has run
extern std::string ModuleFileName;  // the file ReadModuleFile reads

// Reads ModuleFileName into the store. False when the file cannot be opened, or when it is
// damaged (cut short, a sample or pattern past its end) or memory runs out; then nothing of it
// is held.
bool ReadModuleFile();

}  // namespace sbplayer
