// Bars, region clears, the page scroll, the cursor and the saved cell.
#include <vector>

#include "effects/star_field.h"
#include "screen/regions.h"
#include "tests/screen/screen_fixture.h"

using namespace effects;
using namespace screen;

namespace {

using RegionTest = ScreenFixture;

TEST_F(RegionTest, BarCoversWidthPlusOneColumnsOfSixteenRows) {
  HighlightBar(232, 192, 176);
  for (int y = 190; y < 210; ++y)
    for (int x = 230; x < 412; ++x) {
      const bool inside = y >= 192 && y < 208 && x >= 232 && x <= 408;
      ASSERT_EQ(Pixel(x, y), inside ? 200 : 0) << x << "," << y;
    }
  HighlightBar(10, 300, 0);
  EXPECT_EQ(Pixel(10, 300), 200);
  EXPECT_EQ(Pixel(10, 315), 200);
  EXPECT_EQ(Pixel(11, 300), 0);
}

TEST_F(RegionTest, BarKeepsTextColoursAndTheNearestStarColour) {
  // One pixel of every colour along row 0 of the band (x = colour).
  for (int c = 0; c < 256; ++c) Pixel(c, 160) = static_cast<uint8_t>(c);
  HighlightBar(0, 160, 255);
  for (int c = 0; c < 256; ++c) {
    const bool kept = c >= 201 && c <= 216;
    ASSERT_EQ(Pixel(c, 160), kept ? c : 200) << c;
  }
  UnhighlightBar(0, 160, 255);
  for (int c = 0; c < 256; ++c) {
    const bool kept = c >= 201 && c <= 216;
    ASSERT_EQ(Pixel(c, 160), kept ? c : 0) << c;
  }
}

TEST_F(RegionTest, UnhighlightOnAnUnlitBandTouchesOnlyColour200) {
  Pixel(5, 20) = 200;
  Pixel(6, 20) = 199;
  Pixel(7, 20) = 201;
  UnhighlightBar(0, 10, 20);
  EXPECT_EQ(Pixel(5, 20), 0);
  EXPECT_EQ(Pixel(6, 20), 199);
  EXPECT_EQ(Pixel(7, 20), 201);
}

TEST_F(RegionTest, ClearBelowHeaderStartsAtLinear65536) {
  FillPattern(0, 393216);
  const uint8_t kept = Pixel(255, 102);
  ClearBelowHeader();
  EXPECT_EQ(Pixel(255, 102), kept);
  EXPECT_NE(Pixel(255, 102), 0);
  for (uint32_t a = 65536; a < 393216; ++a) ASSERT_EQ(Linear(a), 0) << a;
  EXPECT_EQ(CurrentBank, 5);
}

TEST_F(RegionTest, ClearPageCoversRows144OnToTheEndOfBank3) {
  FillPattern(0, 393216);
  std::vector<uint8_t> before(machine_.video().memory().begin(), machine_.video().memory().end());
  ClearPage();
  for (uint32_t a = 0; a < 393216; ++a) {
    const bool cleared = a >= 92160 && a < 262144;
    ASSERT_EQ(Linear(a), cleared ? 0 : before[a]) << a;
  }
  EXPECT_EQ(CurrentBank, 3);
}

TEST_F(RegionTest, ScrollMovesThePageUpOneTextRowAndClearsTheLastRow) {
  FillPattern(0, 393216);
  // Text in rows 9 and 24, a star pixel on the page and one in the header.
  for (int c = 0; c < 256; ++c) ActiveFont[16 * c + 3] = 0xFF;
  DrawText(0, 9, "first line", 215);
  DrawText(0, 24, "last line", 203);
  Pixel(100, 250) = 230;
  Pixel(50, 50) = 220;
  OldX[0] = 100;
  OldY[0] = 250;
  OldX[1] = 50;
  OldY[1] = 50;
  std::vector<uint8_t> before(machine_.video().memory().begin(), machine_.video().memory().end());
  before[640 * 250 + 100] = 0;
  before[640 * 50 + 50] = 0;

  EraseStars();  // as the letter page does before every scroll
  ScrollPage();

  for (uint32_t a = 0; a < 393216; ++a) {
    uint8_t expected = before[a];
    if (a >= 92160 && a < 245760) expected = before[a + 10240];
    if (a >= 245760 && a < 262144) expected = 0;
    ASSERT_EQ(Linear(a), expected) << "linear " << a << " row " << a / 640;
  }
  // The glyphs of row 24 now stand in row 23; row 9's are gone.
  EXPECT_EQ(Pixel(0, 16 * 23 + 3), 203);
  EXPECT_EQ(Pixel(0, 16 * 9 + 3), before[640 * (16 * 10 + 3)]);
}

TEST_F(RegionTest, CursorIsAHollowRectangleOnColourZero) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) Pixel(8 * 4 + x, 16 * 3 + y) = 7;
  DrawCursor(4, 3);
  const uint8_t rows[16] = {0, 0, 0, 0, 0x7E, 0x7E, 0x66, 0x66, 0x66, 0x66, 0x7E, 0x7E, 0, 0, 0, 0};
  for (int r = 0; r < 16; ++r)
    for (int j = 0; j < 8; ++j)
      ASSERT_EQ(Pixel(32 + j, 48 + r), (rows[r] & (0x80 >> j)) ? 200 : 0) << j << "," << r;
}

TEST_F(RegionTest, SavedCellComesBackWithStarPixelsAsZero) {
  for (int k = 0; k < 128; ++k)
    Pixel(8 * 79 + k % 8, 16 * 24 + k / 8) = static_cast<uint8_t>(k + 120);
  SaveCell(79, 24);
  DrawCursor(79, 24);
  RestoreCell(79, 24);
  for (int k = 0; k < 128; ++k) {
    const int c = k + 120;
    const int expected = (c >= 216 && c <= 248) ? 0 : c;
    ASSERT_EQ(Pixel(8 * 79 + k % 8, 16 * 24 + k / 8), expected) << k;
    ASSERT_EQ(SavedCell[k], expected);
  }
}

}  // namespace
