// Selection bars, region clears, the letter page's scroll, the cursor and the saved cell.
#pragma once

#include <cstdint>

namespace screen {

extern uint8_t SavedCell[128];

void HighlightBar(uint16_t x, uint16_t y, uint8_t width);
void UnhighlightBar(uint16_t x, uint16_t y, uint8_t width);
void ClearBelowHeader();
void ClearPage();
void ScrollPage();
void DrawCursor(uint8_t col, uint8_t row);
void SaveCell(uint8_t col, uint8_t row);
void RestoreCell(uint8_t col, uint8_t row);

}  // namespace screen
