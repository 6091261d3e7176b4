// The UltraSound module player: what the rest of the program calls. Its variables are the fields
// of Gus (gusplayer/gus_state.h); the main flow reaches the few it needs through the table here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace gusplayer {

// References to the player's variables, filled by GusStartUp; entries counted from 1 as listed.
constexpr int kGusVariableCount = 18;
constexpr int kGusVarBasePort = 1;      // uint16_t
constexpr int kGusVarLoadError = 2;     // uint16_t: result of the last load
constexpr int kGusVarMasterVolume = 3;  // std::atomic<uint16_t>: 0-64
constexpr int kGusVarMilliseconds = 4;  // std::atomic<uint32_t>: timer interrupts since the start
constexpr int kGusVarDramNextFree = 5;  // uint32_t: first DRAM byte after the loaded song
constexpr int kGusVarDramBase = 6;      // uint32_t: where the next song's samples go
// 7: the eight channel records; 8: the 64 volume values; 9-13: the song's sample DRAM starts
// (uint32_t), lengths, volumes (uint8_t), loop starts, loop lengths; 14-18: the same five tables
// of the sound-effect bank (DRAM addresses uint32_t, the rest uint16_t).
extern void* GusVariableTable[kGusVariableCount + 1];  // entry 0 unused

// The table's single variables by their types, the one typed way to them from outside the player.
template <int Entry>
using GusVariableType = std::conditional_t<
    Entry == kGusVarMasterVolume, std::atomic<uint16_t>,
    std::conditional_t<Entry == kGusVarMilliseconds, std::atomic<uint32_t>,
                       std::conditional_t<Entry == kGusVarBasePort || Entry == kGusVarLoadError,
                                          uint16_t, uint32_t>>>;

// The variable of an entry; null until GusStartUp has filled the table.
template <int Entry>
GusVariableType<Entry>* GusVariable() {
  static_assert(Entry >= kGusVarBasePort && Entry <= kGusVarDramBase, "a single variable's entry");
  return static_cast<GusVariableType<Entry>*>(GusVariableTable[Entry]);
}
// Sets a plain variable; an entry the table does not hold yet is left alone.
template <int Entry>
void SetGusVariable(GusVariableType<Entry> value) {
  if (GusVariableType<Entry>* variable = GusVariable<Entry>()) *variable = value;
}
// A plain variable's value, or the fallback while the table does not hold it.
template <int Entry>
GusVariableType<Entry> GusVariableOr(GusVariableType<Entry> fallback) {
  const GusVariableType<Entry>* variable = GusVariable<Entry>();
  return variable != nullptr ? *variable : fallback;
}

void GusStartUp();     // module initialisation: fills the GusVariableTable, runs GusReadConfig
void GusReadConfig();  // port from ULTRASND; prints "Using UltraSound at base address 2x0h"
void GusResetCard();   // stops a playing song, fills the frequency table, resets the chip
void GusSetMixer(uint16_t value);
// 0 loaded; 1 the file cannot be opened; 3 not enough memory. A file without a known tag
// loads as a 15-sample song.
uint8_t GusLoadModule(std::string_view fileName);
void GusStartPlaying();
void GusStopPlaying();
// Fades the master volume to 0-64 one level per 10 ms of the player's clock; returns at once
// while nothing plays.
void GusSetVolume(uint16_t volume);

}  // namespace gusplayer
