// Stand-ins until the screen layer lands.
#include "screen/dac.h"
#include "screen/regions.h"
#include "screen/screen.h"

uint8_t CurrentBank = 10;
uint8_t ActiveFont[4096] = {};
uint8_t SavedCell[128] = {};

void SetDacWriteIndex(uint8_t) {}
void WriteDac(uint8_t) {}
void SetDacReadIndex(uint8_t) {}
uint8_t ReadDac() { return 0; }
void ScreenStartUp() { CurrentBank = 10; }
void SelectBank(uint8_t bank) { CurrentBank = bank; }
void PutPixel(uint16_t, uint16_t, uint8_t) {}
uint8_t GetPixel(uint16_t, uint16_t) { return 0; }
uint8_t* BankWindow() { return nullptr; }
void WaitRetrace() {}
void DrawGlyph(uint8_t, uint8_t, uint8_t, uint8_t) {}
void DrawText(uint8_t, uint8_t, std::string_view, uint8_t) {}
void ClearScreen() {}
void PollKey(uint8_t& scan, uint8_t& character) { scan = character = 0; }
bool EscapeHeld() { return false; }
bool WindowsRunning() { return false; }
void SetGraphicsMode() {}
void SetTextMode() {}
void HighlightBar(uint16_t, uint16_t, uint8_t) {}
void UnhighlightBar(uint16_t, uint16_t, uint8_t) {}
void ClearBelowHeader() {}
void ClearPage() {}
void ScrollPage() {}
void DrawCursor(uint8_t, uint8_t) {}
void SaveCell(uint8_t, uint8_t) {}
void RestoreCell(uint8_t, uint8_t) {}
