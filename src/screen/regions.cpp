// Selection bars, region clears, the letter page's scroll, the cursor and the saved cell.
//
// The clears and the bulk of the scroll write the bank window directly; bars, cells and the rows
// of the scroll that cross a bank boundary go pixel by pixel.
#include "screen/regions.h"

#include <cstring>

#include "screen/screen.h"

namespace screen {

uint8_t SavedCell[128] = {};

namespace {
constexpr uint8_t kBarColour = 200;
constexpr uint8_t kFirstStarColour = 216, kLastStarColour = 248;
constexpr uint16_t kRowBytes = kScreenWidth;
constexpr uint16_t kTextRowBytes = 16 * kRowBytes;  // 10,240: one text row of pixels

constexpr uint8_t kCursorGlyph[16] = {0x00, 0x00, 0x00, 0x00, 0x7E, 0x7E, 0x66, 0x66,
                                      0x66, 0x66, 0x7E, 0x7E, 0x00, 0x00, 0x00, 0x00};

template <class Visit>
void ForEachBandPixel(uint16_t x, uint16_t y, uint8_t width, Visit visit) {
  for (uint16_t r = 0; r < 16; ++r)
    for (uint16_t j = 0; j <= width; ++j)
      visit(static_cast<uint16_t>(x + j), static_cast<uint16_t>(y + r));
}

template <class Visit>
void ForEachCellPixel(uint8_t col, uint8_t row, Visit visit) {
  int k = 0;
  for (uint16_t r = 0; r < 16; ++r)
    for (uint16_t j = 0; j < 8; ++j, ++k)
      visit(static_cast<uint16_t>(8 * col + j), static_cast<uint16_t>(16 * row + r), k, r, j);
}

void ZeroWindow(uint8_t bank, uint32_t from, uint32_t to_exclusive) {
  SelectBank(bank);
  std::memset(BankWindow() + from, 0, to_exclusive - from);
}

// Moves a run of window bytes one text row up inside the selected bank: source offsets
// from..to_exclusive go to 10,240 bytes lower.
void MoveUpInBank(uint8_t bank, uint32_t from, uint32_t to_exclusive) {
  SelectBank(bank);
  uint8_t* window = BankWindow();
  std::memmove(window + from - kTextRowBytes, window + from, to_exclusive - from);
}

// Moves whole pixel rows first..last up by one text row, pixel by pixel (rows that cross a bank
// boundary as source or target).
void MoveRowsUpByPixel(uint16_t first, uint16_t last) {
  for (uint16_t y = first; y <= last; ++y)
    for (uint16_t x = 0; x < kScreenWidth; ++x)
      PutPixel(x, static_cast<uint16_t>(y - 16), GetPixel(x, y));
}
}  // namespace

void HighlightBar(uint16_t x, uint16_t y, uint8_t width) {
  ForEachBandPixel(x, y, width, [](uint16_t px, uint16_t py) {
    const uint8_t c = GetPixel(px, py);
    // Text colours 201-215 and the nearest star colour 216 show through the bar.
    if (c < 201 || c > 216) PutPixel(px, py, kBarColour);
  });
}

void UnhighlightBar(uint16_t x, uint16_t y, uint8_t width) {
  ForEachBandPixel(x, y, width, [](uint16_t px, uint16_t py) {
    if (GetPixel(px, py) == kBarColour) PutPixel(px, py, 0);
  });
}

void ClearBelowHeader() {
  for (uint8_t bank = 1; bank <= 5; ++bank) ZeroWindow(bank, 0, kBankBytes);
}

void ClearPage() {
  ZeroWindow(1, 26624, kBankBytes);  // from row 144 on
  ZeroWindow(2, 0, kBankBytes);
  ZeroWindow(3, 0, kBankBytes);
}

void ScrollPage() {
  // Rows 160-399 move to rows 144-383 in ascending order; every piece stays within one bank.
  MoveUpInBank(1, 36864, 65024);     // rows 160-203 to 144-187
  MoveRowsUpByPixel(204, 221);       // to 188-205, across the bank 1/2 boundary
  MoveUpInBank(2, 11008, 65408);     // rows 222-306 to 206-290
  MoveRowsUpByPixel(307, 323);       // to 291-307, across the bank 2/3 boundary
  MoveUpInBank(3, 10240, 59392);     // the rest of the page, up to the end of row 399
  ZeroWindow(3, 49152, kBankBytes);  // the new last text row and the rest of bank 3
}

void DrawCursor(uint8_t col, uint8_t row) {
  ForEachCellPixel(col, row, [](uint16_t x, uint16_t y, int, uint16_t r, uint16_t j) {
    PutPixel(x, y, (kCursorGlyph[r] & (0x80 >> j)) ? kBarColour : 0);
  });
}

void SaveCell(uint8_t col, uint8_t row) {
  ForEachCellPixel(col, row, [](uint16_t x, uint16_t y, int k, uint16_t, uint16_t) {
    const uint8_t c = GetPixel(x, y);
    SavedCell[k] = (c >= kFirstStarColour && c <= kLastStarColour) ? 0 : c;
  });
}

void RestoreCell(uint8_t col, uint8_t row) {
  ForEachCellPixel(col, row, [](uint16_t x, uint16_t y, int k, uint16_t, uint16_t) {
    PutPixel(x, y, SavedCell[k]);
  });
}

}  // namespace screen
