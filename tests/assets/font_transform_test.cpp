// The glyph transforms on small drawn fixtures: whatever they add, strokes stay apart and counters
// stay open.
#include "assets/builder/font_transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/builder/glyph_shape.h"

namespace qbx {
namespace {

Glyph Draw(const std::vector<std::string>& rows, int top) {
  Glyph g{};
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t x = 0; x < rows[r].size(); ++x) {
      if (rows[r][x] == '#') SetInk(g, static_cast<int>(x), top + static_cast<int>(r));
    }
  }
  return g;
}

// Gaps of one pixel, a bowl meeting a leg, a V between two stems, a ring: what a careless
// thickening fills.
const std::vector<std::pair<const char*, Glyph>>& Fixtures() {
  static const std::vector<std::pair<const char*, Glyph>> fixtures = {
      {"m", Draw({"###.##.", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#"}, 6)},
      {"R", Draw({"#####..", "#....#.", "#....#.", "#####..", "#...#..", "#....#.", "#.....#"}, 4)},
      {"M", Draw({"#.....#", "##...##", "#.#.#.#", "#..#..#", "#.....#", "#.....#"}, 4)},
      {"o", Draw({".###.", "#...#", "#...#", "#...#", ".###."}, 6)},
      {"e", Draw({".####.", "#....#", "######", "#.....", ".####."}, 6)},
  };
  return fixtures;
}

struct Change {
  const char* name;
  std::function<Glyph(const Glyph&)> apply;
};

TEST(GlyphTransforms, KeepStrokesApartAndCountersOpen) {
  const std::vector<Change> changes = {
      {"Thicken", [](const Glyph& g) { return Thicken(g); }},
      {"Thicken to column 6", [](const Glyph& g) { return Thicken(g, 6); }},
      {"ThickenDown", ThickenDown},
      {"Lean right", [](const Glyph& g) { return Lean(g, 1, 6); }},
      {"Lean left", [](const Glyph& g) { return Lean(g, -1, 6, 6); }},
      {"Serifs", Serifs},
      {"Shadow", Shadow},
      {"Narrow to 5", [](const Glyph& g) { return Narrow(g, 5); }},
  };
  for (const auto& [name, glyph] : Fixtures()) {
    for (const Change& change : changes) {
      const Glyph out = change.apply(glyph);
      if (std::string(change.name) == "Shadow") {
        // The shadow is strokes of its own and may enclose a pixel against the shape.
        EXPECT_GE(Counters(out), Counters(glyph)) << change.name << " of " << name;
        continue;
      }
      EXPECT_EQ(Counters(out), Counters(glyph)) << change.name << " of " << name;
      EXPECT_EQ(Strokes(out), Strokes(glyph)) << change.name << " of " << name;
    }
  }
}

TEST(GlyphTransforms, LeanAndThickenKeepTheLastColumnFree) {
  for (const auto& [name, glyph] : Fixtures()) {
    const Glyph out = Thicken(Lean(Narrow(glyph, 5), 1, 6), 6);
    for (int y = 0; y < kGlyphHeight; ++y) EXPECT_FALSE(Ink(out, 7, y)) << name << " row " << y;
  }
}

TEST(GlyphTransforms, ThickenWidensStrokesWhereThereIsRoom) {
  const Glyph stem = Draw({"#", "#", "#", "#"}, 4);
  const Glyph thick = Thicken(stem);
  for (int y = 4; y < 8; ++y) EXPECT_TRUE(Ink(thick, 1, y)) << y;
}

// An accent that has no room above its letter gets it: the letter gives up a repeated row.
TEST(GlyphTransforms, RebuiltAccentsStandClearOfTheirLetters) {
  Font font, accents;
  font.glyphs['e'] = Draw({"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, 2);
  accents.glyphs['e'] = Draw({".###.", "#...#", "#####", "#....", ".###."}, 6);
  accents.glyphs[0x82] =
      Draw({"...#.", "..#..", "", ".###.", "#...#", "#####", "#....", ".###."}, 3);
  const Font rebuilt = RebuildAccents(font, accents);
  const Glyph& e_acute = rebuilt.glyphs[0x82];
  EXPECT_NE(e_acute, font.glyphs['e']);
  // The acute's two rows, a blank row, then the letter.
  const RowSpan rows = InkRows(e_acute);
  EXPECT_GE(rows.top, 0);
  EXPECT_EQ(e_acute[static_cast<size_t>(rows.top + 2)], 0);
  EXPECT_EQ(rows.bottom, 8);
}

}  // namespace
}  // namespace qbx
