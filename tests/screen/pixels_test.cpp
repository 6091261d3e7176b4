// Pixels, banks, glyphs, text and the whole-screen clear.
#include <ostream>
#include <vector>

#include "screen/screen.h"
#include "tests/screen/screen_fixture.h"

using namespace screen;

namespace {

using PixelTest = ScreenFixture;

TEST_F(PixelTest, FirstPixelSelectsABankAndLaterOnesInTheSameBankDoNot) {
  ASSERT_EQ(CurrentBank, 10);
  PutPixel(5, 5, 7);
  EXPECT_EQ(WindowCalls(), 1u);
  EXPECT_EQ(CurrentBank, 0);
  PutPixel(6, 5, 8);
  EXPECT_EQ(GetPixel(5, 5), 7);
  EXPECT_EQ(WindowCalls(), 1u);
  EXPECT_EQ(Pixel(5, 5), 7);
  EXPECT_EQ(Pixel(6, 5), 8);
}

TEST_F(PixelTest, SelectBankAlwaysCallsTheWindowService) {
  SelectBank(2);
  SelectBank(2);
  EXPECT_EQ(WindowCalls(), 2u);
  EXPECT_EQ(CurrentBank, 2);
  EXPECT_EQ(machine_.video().bank(), 2);
}

// Rows that straddle a bank boundary are split pixel by pixel at the boundary column.
struct Seam {
  uint16_t row;
  uint16_t firstColumnOfUpperBank;
  uint8_t lowerBank;
};
void PrintTo(const Seam& c, std::ostream* out) {
  *out << "row " << c.row;
}

class BankSeamTest : public ScreenFixture, public ::testing::WithParamInterface<Seam> {};

TEST_P(BankSeamTest, RowIsSplitAtTheBoundaryWithOneSwitch) {
  const Seam seam = GetParam();
  SelectBank(seam.lowerBank);
  const uint64_t before = WindowCalls();
  for (uint16_t x = 0; x < 640; ++x) {
    PutPixel(x, seam.row, static_cast<uint8_t>(x));
    if (x + 1 == seam.firstColumnOfUpperBank) {
      EXPECT_EQ(CurrentBank, seam.lowerBank);
    }
  }
  EXPECT_EQ(CurrentBank, seam.lowerBank + 1);
  EXPECT_EQ(WindowCalls() - before, 1u);
  for (uint16_t x = 0; x < 640; ++x) ASSERT_EQ(Pixel(x, seam.row), static_cast<uint8_t>(x)) << x;
  const uint32_t boundary = 65536u * (seam.lowerBank + 1);
  EXPECT_EQ(640u * seam.row + seam.firstColumnOfUpperBank, boundary);
  EXPECT_EQ(GetPixel(static_cast<uint16_t>(seam.firstColumnOfUpperBank - 1), seam.row),
            static_cast<uint8_t>(seam.firstColumnOfUpperBank - 1));
  EXPECT_EQ(CurrentBank, seam.lowerBank);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, BankSeamTest,
                         ::testing::Values(Seam{102, 256, 0}, Seam{204, 512, 1},
                                           Seam{307, 128, 2}));

TEST_F(PixelTest, PixelBelowThePictureIsRealOffScreenMemory) {
  PutPixel(639, 400, 77);
  EXPECT_EQ(CurrentBank, 3);
  EXPECT_EQ(Linear(3 * 65536 + 60031), 77);
  EXPECT_EQ(GetPixel(639, 400), 77);
  for (uint32_t a = 0; a < 256000; ++a) ASSERT_EQ(Linear(a), 0) << a;
}

TEST_F(PixelTest, PixelPastVideoMemoryIsDroppedAndReadsZero) {
  SelectBank(1);
  const uint64_t before = WindowCalls();
  PutPixel(0, 615, 9);  // linear 393,600: past the six banks
  PutPixel(65535, 65535, 9);
  EXPECT_EQ(GetPixel(0, 615), 0);
  EXPECT_EQ(WindowCalls(), before);
  EXPECT_EQ(CurrentBank, 1);
  for (uint8_t b : machine_.video().memory()) ASSERT_EQ(b, 0);
}

TEST_F(PixelTest, GlyphDrawsItsBitsAndClearsTheBackground) {
  for (int r = 0; r < 16; ++r) ActiveFont[16 * 'A' + r] = static_cast<uint8_t>(0x81 >> (r % 2));
  for (int y = 32; y < 48; ++y)
    for (int x = 24; x < 32; ++x) Pixel(x, y) = 99;
  DrawGlyph(3, 2, 'A', 12);
  for (int r = 0; r < 16; ++r)
    for (int j = 0; j < 8; ++j) {
      const bool set = (ActiveFont[16 * 'A' + r] & (0x80 >> j)) != 0;
      ASSERT_EQ(Pixel(24 + j, 32 + r), set ? 12 : 0) << j << "," << r;
    }
  DrawGlyph(3, 2, 'A', 0);
  for (int y = 32; y < 48; ++y)
    for (int x = 24; x < 32; ++x) ASSERT_EQ(Pixel(x, y), 0);
}

TEST_F(PixelTest, GlyphAtColumn80LandsFurtherAlongInMemory) {
  ActiveFont[16 * 1] = 0x80;
  DrawGlyph(80, 0, 1, 5);
  EXPECT_EQ(Linear(640), 5);  // x = 640 on row 0 is x = 0 on row 1
}

TEST_F(PixelTest, TextGoesCellByCellAndItsColumnWrapsAt256) {
  for (int c = 0; c < 256; ++c) ActiveFont[16 * c] = 0x80;  // top-left pixel of every glyph
  DrawText(254, 1, "abc", 7);
  EXPECT_EQ(Pixel(8 * 254, 16), 7);
  EXPECT_EQ(Pixel(8 * 255, 16), 7);
  EXPECT_EQ(Pixel(0, 16), 7);
  EXPECT_EQ(Pixel(8, 16), 0);
  const uint64_t before = WindowCalls();
  DrawText(0, 5, "", 7);
  EXPECT_EQ(WindowCalls(), before);
}

TEST_F(PixelTest, TextLongerThan255CharactersStopsAt255) {
  for (int c = 0; c < 256; ++c) ActiveFont[16 * c] = 0x80;
  const std::string text(300, 'x');
  DrawText(0, 0, text, 3);
  EXPECT_EQ(Pixel(8 * 254, 0), 3);
  EXPECT_EQ(Pixel(8 * 255, 0), 0);  // a 256th character would have gone to column 255
}

TEST_F(PixelTest, ClearScreenZeroesAllSixBanksAndLeavesBankFive) {
  for (uint8_t& b : machine_.video().memory()) b = 0x55;
  ClearScreen();
  for (uint8_t b : machine_.video().memory()) ASSERT_EQ(b, 0);
  EXPECT_EQ(CurrentBank, 5);
  EXPECT_EQ(machine_.video().bank(), 5);
}

}  // namespace
