// Bank selection, character cells and the whole-screen clear (the single pixels are inline in
// screen.h).
#include "platform/pc.h"
#include "screen/screen.h"

namespace screen {

uint8_t CurrentBank = 10;
uint8_t ActiveFont[4096] = {};

void ScreenStartUp() {
  CurrentBank = 10;
}

uint8_t* BankWindow() {
  return pc::VideoWindow();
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
