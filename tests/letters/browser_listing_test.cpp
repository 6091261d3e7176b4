// The file browser's selection moves and directory strings.
#include "letters/browser_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "letters/letter_keys.h"

using namespace letters;

namespace {

struct MoveCase {
  const char* name;
  int count, selection, top;
  uint8_t scan;
  int wantSelection, wantTop;
  BarChange wantChange;
};
void PrintTo(const MoveCase& c, std::ostream* out) {
  *out << c.name;
}

class MoveSelectionTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveSelectionTest, Moves) {
  const MoveCase& c = GetParam();
  BrowserCursor cursor{c.count, c.selection, c.top};
  EXPECT_EQ(MoveSelection(cursor, c.scan), c.wantChange);
  EXPECT_EQ(cursor.selection, c.wantSelection);
  EXPECT_EQ(cursor.top, c.wantTop);
  EXPECT_EQ(cursor.count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MoveSelectionTest,
    ::testing::Values(
        MoveCase{"DownMovesBar", 10, 3, 0, kScanDown, 4, 0, BarChange::kMove},
        MoveCase{"DownOnLastOfExactly60", 60, 59, 0, kScanDown, 59, 0, BarChange::kNone},
        MoveCase{"DownFromPlace59With61Scrolls", 61, 59, 0, kScanDown, 60, 15,
                 BarChange::kScrollForward},
        MoveCase{"UpFromPageTopScrollsBack", 100, 15, 15, kScanUp, 14, 0, BarChange::kScrollBack},
        MoveCase{"UpOnFirstStays", 10, 0, 0, kScanUp, 0, 0, BarChange::kNone},
        MoveCase{"RightJumpsAColumn", 40, 2, 0, kScanRight, 17, 0, BarChange::kMove},
        MoveCase{"RightPastTheEndStays", 40, 30, 0, kScanRight, 30, 0, BarChange::kNone},
        MoveCase{"RightFromLastColumnScrolls", 100, 50, 0, kScanRight, 65, 15,
                 BarChange::kScrollForward},
        MoveCase{"LeftBeforeTheStartStays", 40, 14, 0, kScanLeft, 14, 0, BarChange::kNone},
        MoveCase{"LeftFromFirstColumnScrollsBack", 100, 20, 15, kScanLeft, 5, 0,
                 BarChange::kScrollBack},
        MoveCase{"OtherKeyChangesNothing", 40, 5, 0, 30, 5, 0, BarChange::kNone},
        MoveCase{"EmptyListingDown", 0, 0, 0, kScanDown, 0, 0, BarChange::kNone},
        MoveCase{"EmptyListingUp", 0, 0, 0, kScanUp, 0, 0, BarChange::kNone},
        MoveCase{"EmptyListingRight", 0, 0, 0, kScanRight, 0, 0, BarChange::kNone}),
    [](const auto& param) { return std::string(param.param.name); });

// Walking a 1000-entry listing to its end and back keeps the selection on the page.
TEST(MoveSelection, SelectionStaysOnThePageThroughALongWalk) {
  BrowserCursor cursor{1000, 0, 0};
  const uint8_t walk[] = {kScanDown, kScanRight, kScanRight, kScanUp, kScanLeft, kScanDown};
  for (int i = 0; i < 3000; ++i) {
    MoveSelection(cursor, i < 1500 ? walk[i % 3] : walk[3 + i % 3]);
    ASSERT_GE(cursor.selection, 0);
    ASSERT_LT(cursor.selection, 1000);
    ASSERT_EQ(cursor.top % 15, 0);
    ASSERT_GE(cursor.selection - cursor.top, 0);
    ASSERT_LE(cursor.selection - cursor.top, 59);
  }
}

TEST(DirectoryStrings, ParentChildAndDirectoryOf) {
  EXPECT_EQ(DirectoryOf("C:\\QUILLBOX.EXE"), "C:\\");
  EXPECT_EQ(DirectoryOf("C:\\A\\B.TXT"), "C:\\A\\");
  EXPECT_EQ(DirectoryOf("NOSLASH"), "");

  EXPECT_EQ(ParentDirectory("C:\\A\\B\\"), "C:\\A\\");
  EXPECT_EQ(ParentDirectory("C:\\A\\"), "C:\\");
  EXPECT_EQ(ParentDirectory("C:\\.\\"), "C:\\");
  EXPECT_EQ(ParentDirectory("C:\\"), "C:\\");  // nothing left to remove
  EXPECT_EQ(ParentDirectory(""), "");
  // A directory cut without its trailing backslash loses its last name as far as the backslash.
  EXPECT_EQ(ParentDirectory("C:\\A\\LONGNAME"), "C:\\AE");

  EXPECT_EQ(ChildDirectory("C:\\", "LETTERS"), "C:\\LETTERS\\");
  EXPECT_EQ(ChildDirectory("C:\\", "."), "C:\\.\\");
  const std::string deep = "C:\\" + std::string(60, 'D') + "\\";
  EXPECT_EQ(ChildDirectory(deep, "SUBDIR").size(), 67u);
}

}  // namespace
