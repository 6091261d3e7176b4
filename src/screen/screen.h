// The bank-switched 640 x 400 x 256 screen, character cells, keyboard polling and the
// environment probes: the program's own thin layer over the PC.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"

namespace screen {

constexpr uint16_t kScreenWidth = 640;
constexpr uint16_t kScreenHeight = 400;
constexpr uint32_t kBankBytes = 65536;

// The bank last selected through this layer; 10 (no bank) until the first selection.
extern uint8_t CurrentBank;
// 256 glyphs of 16 rows, row r of glyph c at byte 16c + r, bit 7 leftmost.
extern uint8_t ActiveFont[4096];

void ScreenStartUp();  // the layer's module initialisation: CurrentBank := 10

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

// ---- The pixel access, inline: the star field and the glyphs take it for every pixel ----------
// A pixel's linear address 640y + x splits into a bank (the bits above the low 16) and an offset
// in the 64 KB window. The window service is called only when the bank changes; an address past
// the six banks of video memory (a text row of 39 or more) is held by no bank: a put is dropped
// and a get reads 0.
constexpr uint32_t kVideoBanks = 6;

inline void SelectBank(uint8_t bank) {
  pc::VesaSetWindow(bank);
  CurrentBank = bank;
}

inline uint8_t* WindowForPixel(uint16_t x, uint16_t y, uint16_t& offset) {
  const uint32_t linear = uint32_t{kScreenWidth} * y + x;
  const uint32_t bank = linear >> 16;
  offset = static_cast<uint16_t>(linear);
  if (bank >= kVideoBanks) return nullptr;
  if (bank != CurrentBank) SelectBank(static_cast<uint8_t>(bank));
  return pc::VideoWindow();
}

// The pixel's byte in the window, its bank selected as GetPixel and PutPixel select it (a read
// and a write of one pixel switch banks at most once); nullptr past the video memory.
inline uint8_t* PixelInWindow(uint16_t x, uint16_t y) {
  uint16_t offset;
  uint8_t* window = WindowForPixel(x, y, offset);
  return window ? window + offset : nullptr;
}

inline void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  if (uint8_t* pixel = PixelInWindow(x, y)) *pixel = colour;
}

inline uint8_t GetPixel(uint16_t x, uint16_t y) {
  const uint8_t* pixel = PixelInWindow(x, y);
  return pixel ? *pixel : 0;
}

}  // namespace screen
