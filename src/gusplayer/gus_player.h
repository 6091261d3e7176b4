// The UltraSound module player: what the rest of the program calls.
#pragma once

#include <cstdint>
#include <string_view>

// References to the player's variables, filled by GusStartUp; entries counted from 1 as listed.
constexpr int kGusVariableCount = 18;
constexpr int kGusVarDramNextFree = 5;  // uint32_t: first DRAM byte after the loaded song
constexpr int kGusVarDramBase = 6;      // uint32_t: where the next song's samples go
extern void* GusVariableTable[kGusVariableCount + 1];  // entry 0 unused

void GusStartUp();     // module initialisation: fills the GusVariableTable, runs GusReadConfig
void GusReadConfig();  // port from ULTRASND; prints "Using UltraSound at base address 2x0h"
void GusResetCard();
// 0 loaded; 1 the file cannot be opened; 3 not a module this player knows.
uint8_t GusLoadModule(std::string_view fileName);
void GusStartPlaying();
void GusStopPlaying();
void GusSetVolume(uint8_t volume);  // 0-64, stepped one level per 10 ms
