// The key interpreter of the letter page: where the pen goes and which cells each key touches.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "letters/letter_keys.h"
#include "screen/regions.h"
#include "tests/letters/recording_screen.h"

using namespace letters;
using namespace screen;

namespace {

using Calls = std::vector<std::string>;

struct KeyCase {
  const char* name;
  int8_t column, row;  // pen before (previous position the same)
  uint8_t scan, character;
  int8_t wantColumn, wantRow;
  Calls wantCalls;
};
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr uint8_t kA = 30;  // scan code of the A key

PenState PenAt(int8_t column, int8_t row) {
  PenState pen;
  pen.column = pen.previousColumn = column;
  pen.row = pen.previousRow = row;
  return pen;
}

class ApplyKeyEventTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ApplyKeyEventTest, MovesThePenAndTouchesTheseCells) {
  const KeyCase& c = GetParam();
  PenState pen = PenAt(c.column, c.row);
  RecordedCalls().clear();
  EXPECT_FALSE(ApplyKeyEvent(pen, c.scan, c.character, true));
  EXPECT_EQ(pen.column, c.wantColumn);
  EXPECT_EQ(pen.row, c.wantRow);
  EXPECT_EQ(pen.previousColumn, pen.column);
  EXPECT_EQ(pen.previousRow, pen.row);
  EXPECT_EQ(RecordedCalls(), c.wantCalls);
}

// Each case as the composer passes it: draw on because the scan code is not 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, ApplyKeyEventTest,
    ::testing::Values(
        KeyCase{
            "LetterAdvances", 3, 9, kA, 'a', 4, 9, {"glyph 3,9 97 215", "save 4,9", "cursor 4,9"}},
        KeyCase{"TabMovesFive", 70, 12, 15, 9, 75, 12, {"cursor 75,12", "glyph 70,12 32 0"}},
        KeyCase{"TabAt75GoesToNextRow", 75, 12, 15, 9, 0, 13, {"cursor 0,13", "glyph 75,12 32 0"}},
        KeyCase{"TabAt79GoesToNextRow", 79, 12, 15, 9, 0, 13, {"cursor 0,13", "glyph 79,12 32 0"}},
        KeyCase{"BackspaceBlanksCellBefore",
                5,
                9,
                14,
                8,
                4,
                9,
                {"glyph 4,9 32 215", "cursor 4,9", "glyph 5,9 32 0"}},
        KeyCase{"BackspaceAtRowStartGoesUp",
                0,
                10,
                14,
                8,
                79,
                9,
                {"glyph 79,9 32 215", "cursor 79,9", "glyph 0,10 32 0"}},
        KeyCase{"BackspaceAtFirstCellStaysOnRow9",
                0,
                9,
                14,
                8,
                79,
                9,
                {"glyph 79,9 32 215", "cursor 79,9", "glyph 0,9 32 0"}},
        KeyCase{
            "LeftAtFirstCell", 0, 9, 75, 0xE0, 79, 9, {"restore 0,9", "save 79,9", "cursor 79,9"}},
        KeyCase{"RightMovesOne",
                10,
                15,
                77,
                0xE0,
                11,
                15,
                {"restore 10,15", "save 11,15", "cursor 11,15"}},
        KeyCase{"UpOnRow9Stays", 7, 9, 72, 0xE0, 7, 9, {"restore 7,9", "save 7,9", "cursor 7,9"}},
        KeyCase{"DownMovesOne", 7, 9, 80, 0xE0, 7, 10, {"restore 7,9", "save 7,10", "cursor 7,10"}},
        // On row 24 the page scrolls and the old cursor cell is one row higher.
        KeyCase{"DownOnRow24Scrolls",
                7,
                24,
                80,
                0xE0,
                7,
                24,
                {"erase stars", "scroll", "restore 7,23", "save 7,24", "cursor 7,24"}},
        KeyCase{"EnterOnRow24Scrolls",
                10,
                24,
                28,
                13,
                0,
                24,
                {"erase stars", "scroll", "cursor 0,24", "glyph 10,23 32 0"}},
        KeyCase{"RightAtLastCellScrolls",
                79,
                24,
                77,
                0xE0,
                0,
                24,
                {"erase stars", "scroll", "restore 79,23", "save 0,24", "cursor 0,24"}},
        // The 80th character of a row leaves column 80 and the cursor on the next row; on row 24
        // that is row 25, below the visible page.
        KeyCase{"EightiethCharacterOfRow24",
                79,
                24,
                kA,
                'a',
                80,
                24,
                {"glyph 79,24 97 215", "save 0,25", "cursor 0,25"}},
        KeyCase{"HomeClearsThePage", 40, 20, 71, 0xE0, 0, 9, {"clear", "cursor 0,9"}},
        // Keypad digits with NumLock on share the cursor keys' scan codes.
        KeyCase{"Keypad7ClearsLikeHome", 40, 20, 71, '7', 0, 9, {"clear", "cursor 0,9"}},
        KeyCase{
            "Keypad8MovesUp", 7, 12, 72, '8', 7, 11, {"restore 7,12", "save 7,11", "cursor 7,11"}},
        KeyCase{"Keypad4MovesLeft",
                7,
                12,
                75,
                '4',
                6,
                12,
                {"restore 7,12", "save 6,12", "cursor 6,12"}},
        // Keys the table does not name are drawn by their character code.
        KeyCase{
            "CtrlADrawsGlyph1", 0, 9, kA, 1, 1, 9, {"glyph 0,9 1 215", "save 1,9", "cursor 1,9"}},
        KeyCase{
            "ShiftF1DrawsGlyph0", 0, 9, 84, 0, 1, 9, {"glyph 0,9 0 215", "save 1,9", "cursor 1,9"}},
        KeyCase{"GreyDeleteDrawsGlyph224",
                0,
                9,
                83,
                0xE0,
                1,
                9,
                {"glyph 0,9 224 215", "save 1,9", "cursor 1,9"}},
        KeyCase{"F6ChangesNothingVisible", 5, 9, 64, 0, 5, 9, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ApplyKeyEvent, EscIsReportedAndDrawsNothing) {
  PenState pen = PenAt(12, 14);
  RecordedCalls().clear();
  EXPECT_TRUE(ApplyKeyEvent(pen, 1, 27, true));
  EXPECT_EQ(pen.column, 12);
  EXPECT_EQ(pen.row, 14);
  EXPECT_TRUE(RecordedCalls().empty());
}

TEST(ApplyKeyEvent, PassWithoutKeyWrapsColumn80AndScrollsOnlyThen) {
  PenState pen = PenAt(79, 24);
  ApplyKeyEvent(pen, kA, 'a', true);
  RecordedCalls().clear();
  EXPECT_FALSE(ApplyKeyEvent(pen, 0, 0, false));
  EXPECT_EQ(pen.column, 0);
  EXPECT_EQ(pen.row, 24);
  EXPECT_EQ(RecordedCalls(), (Calls{"erase stars", "scroll"}));  // no cursor until the next key
  RecordedCalls().clear();
  ApplyKeyEvent(pen, 0, 0, false);
  EXPECT_TRUE(RecordedCalls().empty());
}

TEST(ApplyKeyEvent, FunctionKeysSelectTheirInk) {
  const struct {
    uint8_t scan, ink;
  } table[] = {{59, 201}, {60, 202}, {61, 203}, {62, 204}, {63, 205},  {64, 215},
               {65, 207}, {66, 208}, {67, 209}, {68, 210}, {133, 211}, {134, 212}};
  for (const auto& row : table) {
    PenState pen = PenAt(3, 9);
    pen.ink = 201;
    RecordedCalls().clear();
    ApplyKeyEvent(pen, row.scan, 0, true);
    EXPECT_EQ(pen.ink, row.ink) << "scan " << int(row.scan);
    EXPECT_TRUE(RecordedCalls().empty());
    ApplyKeyEvent(pen, kA, 'x', true);
    EXPECT_EQ(RecordedCalls().front(), "glyph 3,9 120 " + std::to_string(row.ink));
  }
  for (int scan = 0; scan < 256; ++scan) {
    const uint8_t ink = InkForScanCode(static_cast<uint8_t>(scan));
    EXPECT_TRUE(ink != 206 && ink != 213 && ink != 214) << "scan " << scan;
  }
}

TEST(ApplyKeyEvent, StartingAPageClearsTheSavedCellAndShowsTheCursor) {
  std::memset(SavedCell, 7, sizeof SavedCell);
  PenState pen = PenAt(50, 20);
  pen.ink = 203;
  RecordedCalls().clear();
  StartLetterPage(pen);
  for (uint8_t b : SavedCell) ASSERT_EQ(b, 0);
  EXPECT_EQ(pen.column, 0);
  EXPECT_EQ(pen.row, 9);
  EXPECT_EQ(pen.previousColumn, 0);
  EXPECT_EQ(pen.previousRow, 9);
  EXPECT_EQ(pen.ink, 215);
  EXPECT_EQ(RecordedCalls(), Calls{"cursor 0,9"});
}

// A replayed Backspace after the 80th character of a row acts from column 0 of the next row, as
// in the composer, instead of blanking the cell at column 80.
TEST(ReplayKeyEvent, ActsAfterTheWrapOfColumn80) {
  PenState pen = PenAt(79, 9);
  ReplayKeyEvent(pen, kA, 'a');
  EXPECT_EQ(pen.column, 0);
  EXPECT_EQ(pen.row, 10);
  RecordedCalls().clear();
  ReplayKeyEvent(pen, 14, 8);
  EXPECT_EQ(RecordedCalls(), (Calls{"glyph 79,9 32 215", "cursor 79,9", "glyph 0,10 32 0"}));

  pen = PenAt(79, 9);
  ReplayKeyEvent(pen, kA, 'a');
  ReplayKeyEvent(pen, 28, 13);
  EXPECT_EQ(pen.column, 0);
  EXPECT_EQ(pen.row, 11);
}

// Whatever bytes a file holds, the pen stays on the page between events.
TEST(ReplayKeyEvent, ArbitraryEventsKeepThePenOnThePage) {
  std::mt19937 random(12345);
  PenState pen;
  for (int i = 0; i < 20000; ++i) {
    RecordedCalls().clear();
    ReplayKeyEvent(pen, static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    ASSERT_GE(pen.column, 0);
    ASSERT_LE(pen.column, 79);
    ASSERT_GE(pen.row, 9);
    ASSERT_LE(pen.row, 24);
  }
}

}  // namespace
