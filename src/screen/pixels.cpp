// Bank selection, single pixels, character cells and the whole-screen clear.
//
// A pixel's linear address 640y + x splits into a bank (the bits above the low 16) and an offset
// in the 64 KB window. The window service is called only when the bank changes, which keeps it
// out of the star field's and the glyphs' hot path.
#include "platform/pc.h"
#include "screen/screen.h"

namespace screen {

uint8_t CurrentBank = 10;
uint8_t ActiveFont[4096] = {};

namespace {
constexpr uint32_t kVideoBanks = 6;

struct PixelAddress {
  uint32_t bank;
  uint16_t offset;
};

PixelAddress Locate(uint16_t x, uint16_t y) {
  const uint32_t linear = uint32_t{kScreenWidth} * y + x;
  return {linear >> 16, static_cast<uint16_t>(linear & 0xFFFF)};
}

// The window onto the pixel's bank, switching only when needed; nullptr for an address past
// the six banks of video memory (a text row of 39 or more), which no bank holds.
uint8_t* WindowFor(const PixelAddress& at) {
  if (at.bank >= kVideoBanks) return nullptr;
  if (at.bank != CurrentBank) SelectBank(static_cast<uint8_t>(at.bank));
  return pc::VideoWindow();
}
}  // namespace

void ScreenStartUp() {
  CurrentBank = 10;
}

void SelectBank(uint8_t bank) {
  pc::VesaSetWindow(bank);
  CurrentBank = bank;
}

uint8_t* BankWindow() {
  return pc::VideoWindow();
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  const PixelAddress at = Locate(x, y);
  if (uint8_t* window = WindowFor(at)) window[at.offset] = colour;
}

uint8_t GetPixel(uint16_t x, uint16_t y) {
  const PixelAddress at = Locate(x, y);
  const uint8_t* window = WindowFor(at);
  return window ? window[at.offset] : 0;
}

void DrawGlyph(uint8_t col, uint8_t row, uint8_t code, uint8_t colour) {
  const uint16_t left = static_cast<uint16_t>(8 * col);
  const uint16_t top = static_cast<uint16_t>(16 * row);
  for (uint16_t r = 0; r < 16; ++r) {
    const uint8_t bits = ActiveFont[16 * code + r];
    for (uint16_t j = 0; j < 8; ++j) {
      const bool set = (bits & (0x80 >> j)) != 0;
      PutPixel(static_cast<uint16_t>(left + j), static_cast<uint16_t>(top + r), set ? colour : 0);
    }
  }
}

void DrawText(uint8_t col, uint8_t row, std::string_view text, uint8_t colour) {
  // Texts are length-prefixed strings: anything past 255 characters is not part of one.
  const size_t length = text.size() < 255 ? text.size() : 255;
  for (size_t k = 0; k < length; ++k)
    DrawGlyph(static_cast<uint8_t>(col + k), row, static_cast<uint8_t>(text[k]), colour);
}

void ClearScreen() {
  for (uint8_t bank = 0; bank < kVideoBanks; ++bank) {
    SelectBank(bank);
    uint8_t* window = BankWindow();
    for (uint32_t i = 0; i < kBankBytes; ++i) window[i] = 0;
  }
}

}  // namespace screen
