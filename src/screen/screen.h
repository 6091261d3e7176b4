// The bank-switched 640 x 400 x 256 screen, character cells, keyboard polling and the
// environment probes: the program's own thin layer over the PC.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

constexpr uint16_t kScreenWidth = 640;
constexpr uint16_t kScreenHeight = 400;
constexpr uint32_t kBankBytes = 65536;

// The bank last selected through this layer; 10 (no bank) until the first selection.
extern uint8_t CurrentBank;
// 256 glyphs of 16 rows, row r of glyph c at byte 16c + r, bit 7 leftmost.
extern uint8_t ActiveFont[4096];

void ScreenStartUp();  // the layer's module initialisation: CurrentBank := 10

void SelectBank(uint8_t bank);
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
uint8_t GetPixel(uint16_t x, uint16_t y);
uint8_t* BankWindow();  // the 64 KB window onto the selected bank
void WaitRetrace();
void DrawGlyph(uint8_t col, uint8_t row, uint8_t code, uint8_t colour);
void DrawText(uint8_t col, uint8_t row, std::string_view text, uint8_t colour);
void ClearScreen();
void PollKey(uint8_t& scan, uint8_t& character);
bool EscapeHeld();
bool WindowsRunning();
void SetGraphicsMode();
void SetTextMode();

}  // namespace screen
