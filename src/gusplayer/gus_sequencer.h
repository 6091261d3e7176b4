// The UltraSound player's song logic: rows, notes and effects into the channel records at every
// tick; the card is programmed afterwards by the clock's passes.
#pragma once

#include <array>
#include <cstdint>

namespace gusplayer {

constexpr int kGusFinetuneRows = 16;
constexpr int kGusNotes = 36;
constexpr int kGusLookupPeriods = 857;
constexpr int kGusRows = 64;
extern const uint16_t GusPeriodTable[kGusFinetuneRows][kGusNotes];
extern const std::array<uint8_t, kGusLookupPeriods> GusNoteLookup;  // note index by period 0-856
extern const uint8_t GusSineTable[32];

// Note index for a period; periods past the table count as note 0, the lowest.
uint8_t GusNoteFor(uint32_t period);

void GusRewindSong();
void GusTick();

}  // namespace gusplayer
