// The twenty fonts of the built data file, looked at as a reader would: frames that join, accents
// that show and stand clear of their letters, shades in order, counters that stay open, faces
// that differ, letters that read as themselves, a default font whose capitals are told apart at
// a glance.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/builder/datafile.h"

namespace qbx {
namespace {

const std::vector<uint8_t>& Built() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(std::string(QUILLBOX_BINARY_DIR) + "/Datafile.qbx", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  }();
  return bytes;
}

using Cell = std::array<uint8_t, 16>;

Cell GlyphOf(int font, int code) {
  Cell cell{};
  const size_t at = static_cast<size_t>(font) * 4096 + static_cast<size_t>(code) * 16;
  for (size_t r = 0; r < 16 && at + r < Built().size(); ++r) cell[r] = Built()[at + r];
  return cell;
}

bool Ink(const Cell& g, int x, int y) {
  return x >= 0 && y >= 0 && x < 8 && y < 16 && ((g[static_cast<size_t>(y)] >> (7 - x)) & 1);
}

uint16_t Column(const Cell& g, int x) {
  uint16_t bits = 0;
  for (int y = 0; y < 16; ++y) bits = static_cast<uint16_t>(bits << 1 | Ink(g, x, y));
  return bits;
}

// White areas the strokes enclose: 4-connected white regions that do not reach the cell's edge.
int Counters(const Cell& g) {
  std::array<bool, 128> seen{};
  int counters = 0;
  for (int start = 0; start < 128; ++start) {
    if (seen[static_cast<size_t>(start)] || Ink(g, start % 8, start / 8)) continue;
    bool open = false;
    std::vector<int> todo = {start};
    seen[static_cast<size_t>(start)] = true;
    while (!todo.empty()) {
      const int cell = todo.back();
      todo.pop_back();
      const int x = cell % 8, y = cell / 8;
      open = open || x == 0 || y == 0 || x == 7 || y == 15;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= 8 || ny >= 16 || Ink(g, nx, ny)) continue;
        if (!seen[static_cast<size_t>(ny * 8 + nx)]) {
          seen[static_cast<size_t>(ny * 8 + nx)] = true;
          todo.push_back(ny * 8 + nx);
        }
      }
    }
    counters += open ? 0 : 1;
  }
  return counters;
}

int Differing(const Cell& a, const Cell& b) {
  int n = 0;
  for (size_t r = 0; r < 16; ++r) n += std::popcount(static_cast<unsigned>(a[r] ^ b[r]));
  return n;
}

std::string Name(int font) {
  return kFontNames[static_cast<size_t>(font)];
}

class EveryFont : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_GE(Built().size(), kDatafileBytes) << "the build makes it"; }
};

INSTANTIATE_TEST_SUITE_P(Fonts, EveryFont, testing::Range(0, kFontSlots),
                         [](const testing::TestParamInfo<int>& p) { return Name(p.param); });

// Each box-drawing piece of code page 437 with the line it sends up, down, left and right:
// '-' none, '1' single, '2' double.
struct Piece {
  int code;
  const char* arms;  // up, down, left, right
};
constexpr Piece kPieces[] = {
    {0xB3, "11--"}, {0xB4, "111-"}, {0xB5, "112-"}, {0xB6, "221-"}, {0xB7, "-21-"}, {0xB8, "-12-"},
    {0xB9, "222-"}, {0xBA, "22--"}, {0xBB, "-22-"}, {0xBC, "2-2-"}, {0xBD, "2-1-"}, {0xBE, "1-2-"},
    {0xBF, "-11-"}, {0xC0, "1--1"}, {0xC1, "1-11"}, {0xC2, "-111"}, {0xC3, "11-1"}, {0xC4, "--11"},
    {0xC5, "1111"}, {0xC6, "11-2"}, {0xC7, "22-1"}, {0xC8, "2--2"}, {0xC9, "-2-2"}, {0xCA, "2-22"},
    {0xCB, "-222"}, {0xCC, "22-2"}, {0xCD, "--22"}, {0xCE, "2222"}, {0xCF, "1-22"}, {0xD0, "2-11"},
    {0xD1, "-122"}, {0xD2, "-211"}, {0xD3, "2--1"}, {0xD4, "1--2"}, {0xD5, "-1-2"}, {0xD6, "-2-1"},
    {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1-1-"}, {0xDA, "-1-1"},
};

TEST_P(EveryFont, BoxPiecesJoinOnEverySide) {
  const int font = GetParam();
  for (const Piece& a : kPieces) {
    const Cell ga = GlyphOf(font, a.code);
    const char up = a.arms[0], down = a.arms[1], left = a.arms[2], right = a.arms[3];
    EXPECT_EQ(up == '-', ga.front() == 0) << std::hex << a.code << " top edge";
    EXPECT_EQ(down == '-', ga.back() == 0) << std::hex << a.code << " bottom edge";
    EXPECT_EQ(left == '-', Column(ga, 0) == 0) << std::hex << a.code << " left edge";
    EXPECT_EQ(right == '-', Column(ga, 7) == 0) << std::hex << a.code << " right edge";
    for (const Piece& b : kPieces) {
      const Cell gb = GlyphOf(font, b.code);
      if (right != '-' && right == b.arms[2]) {
        EXPECT_EQ(Column(ga, 7), Column(gb, 0)) << std::hex << a.code << " then " << b.code;
      }
      if (down != '-' && down == b.arms[0]) {
        EXPECT_EQ(ga.back(), gb.front()) << std::hex << a.code << " over " << b.code;
      }
    }
  }
}

// The accented letters of code page 437, grouped by the letter they are built on.
struct Accented {
  char base;
  std::vector<int> codes;
};
const std::vector<Accented> kAccented = {
    {'a', {0x83, 0x84, 0x85, 0x86, 0xA0}},
    {'e', {0x82, 0x88, 0x89, 0x8A}},
    {'i', {0x8B, 0x8C, 0x8D, 0xA1}},
    {'o', {0x93, 0x94, 0x95, 0xA2}},
    {'u', {0x81, 0x96, 0x97, 0xA3}},
    {'y', {0x98}},
    {'c', {0x87}},
    {'n', {0xA4}},
    {'A', {0x8E, 0x8F}},
    {'E', {0x90}},
    {'O', {0x99}},
    {'U', {0x9A}},
    {'C', {0x80}},
    {'N', {0xA5}},
};

TEST_P(EveryFont, AccentedLettersDifferFromTheirBaseAndEachOther) {
  const int font = GetParam();
  for (const Accented& group : kAccented) {
    const Cell base = GlyphOf(font, group.base);
    for (size_t i = 0; i < group.codes.size(); ++i) {
      const Cell accented = GlyphOf(font, group.codes[i]);
      EXPECT_GE(Differing(accented, base), 2)
          << std::hex << group.codes[i] << " against " << group.base;
      for (size_t j = i + 1; j < group.codes.size(); ++j) {
        EXPECT_NE(accented, GlyphOf(font, group.codes[j]))
            << std::hex << group.codes[i] << " and " << group.codes[j];
      }
    }
  }
}

struct Rows {
  int top = -1, bottom = -1;
};
Rows InkRows(const Cell& g) {
  Rows rows;
  for (int r = 0; r < 16; ++r) {
    if (g[static_cast<size_t>(r)] == 0) continue;
    if (rows.top < 0) rows.top = r;
    rows.bottom = r;
  }
  return rows;
}

int InkIn(const Cell& g, int from, int to) {
  int ink = 0;
  for (int r = from; r < to; ++r) ink += std::popcount(g[static_cast<size_t>(r)]);
  return ink;
}

// At least one blank row between an accent and its letter: a blank row under the glyph's top ink,
// with less ink above it (the mark) than below (the letter).
TEST_P(EveryFont, AccentsStandClearOfTheirLetters) {
  const int font = GetParam();
  for (const Accented& group : kAccented) {
    if (group.base == 'c' || group.base == 'C') continue;  // the cedilla hangs from its letter
    for (int code : group.codes) {
      const Cell g = GlyphOf(font, code);
      const Rows rows = InkRows(g);
      int gap = rows.top;
      while (gap <= rows.bottom && g[static_cast<size_t>(gap)] != 0) ++gap;
      EXPECT_LT(gap, rows.bottom) << std::hex << code << ": the mark touches its letter";
      EXPECT_LT(InkIn(g, 0, gap), InkIn(g, gap, 16)) << std::hex << code;
    }
  }
}

TEST_P(EveryFont, ShadesRiseInInk) {
  const int font = GetParam();
  const int light = InkIn(GlyphOf(font, 0xB0), 0, 16), medium = InkIn(GlyphOf(font, 0xB1), 0, 16),
            dark = InkIn(GlyphOf(font, 0xB2), 0, 16);
  EXPECT_LT(light, medium);
  EXPECT_LT(medium, dark);
}

int Runs(const Cell& g, int y) {
  int runs = 0;
  for (int x = 0; x < 8; ++x) runs += Ink(g, x, y) && !Ink(g, x - 1, y) ? 1 : 0;
  return runs;
}

int LeftmostInk(const Cell& g, int first_row, int last_row) {
  int left = 8;
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (Ink(g, x, y)) left = std::min(left, x);
    }
  }
  return left;
}

int FontNamed(const std::string& name) {
  for (int f = 0; f < kFontSlots; ++f) {
    if (Name(f) == name) return f;
  }
  ADD_FAILURE() << "no font " << name;
  return 0;
}

// The letters that once read as others, each with what tells it from its look-alike.
TEST(FontFaces, LettersReadAsThemselves) {
  const int highseas = FontNamed("Highseas"), bloody = FontNamed("Bloody"),
            techtype = FontNamed("Techtype"), old_eng = FontNamed("OldEng");
  const Cell h = GlyphOf(highseas, 'H');
  const int top = InkRows(h).top;
  int gap = 0;  // the widest white between ink in H's top row
  for (int x = 0, run = 0; x < 8; ++x) {
    run = Ink(h, x, top) ? 0 : run + 1;
    if (Ink(h, x + 1, top) && LeftmostInk(h, top, top) < x) gap = std::max(gap, run);
  }
  EXPECT_GE(gap, 2) << "Highseas H is open at the top, unlike A";
  const Rows eight = InkRows(GlyphOf(highseas, '8'));
  EXPECT_LE(eight.top, InkRows(h).top + 1) << "Highseas 8 is as tall as its capitals";
  EXPECT_LE(eight.top + 2, InkRows(GlyphOf(highseas, 'a')).top) << "Highseas 8 against a";
  EXPECT_LE(InkRows(GlyphOf(bloody, 'o')).bottom + 2, InkRows(GlyphOf(bloody, 'p')).bottom)
      << "Bloody o has no stem under it, unlike p";
  int most = 0;
  for (int y = 0; y < 16; ++y) most = std::max(most, Runs(GlyphOf(techtype, 'm'), y));
  EXPECT_GE(most, 3) << "Techtype m has three stems, unlike n";
  const Cell t = GlyphOf(old_eng, 'T');
  const Rows t_rows = InkRows(t);
  EXPECT_GE(LeftmostInk(t, t_rows.top + 2, t_rows.bottom),
            LeftmostInk(t, t_rows.top, t_rows.top) + 2)
      << "OldEng T stands on a stem under its bar, unlike C";
}

// The average length of the horizontal runs of ink: the weight of a face's vertical strokes.
double StrokeWeight(int font, const std::string& codes) {
  int ink = 0, runs = 0;
  for (char c : codes) {
    const Cell g = GlyphOf(font, static_cast<uint8_t>(c));
    for (int y = 0; y < 16; ++y) runs += Runs(g, y);
    ink += InkIn(g, 0, 16);
  }
  return double(ink) / std::max(runs, 1);
}

TEST(FontFaces, OcrCapitalsShareOneHeightAndTheRestItsStrokes) {
  const int ocr = FontNamed("OCR");
  std::map<std::pair<int, int>, int> heights;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (c == 'Q') continue;  // its tail goes lower
    const Rows rows = InkRows(GlyphOf(ocr, c));
    ++heights[{rows.top, rows.bottom}];
  }
  EXPECT_EQ(heights.size(), 1u) << "capitals on different rows";
  const std::string letters = "ABCDEFGHIJKLMNOPRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const std::string others = "\x91\x92\xE1\x9C\xE0\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xED\xEE";
  EXPECT_LT(StrokeWeight(ocr, others), StrokeWeight(ocr, letters) * 1.25);
}

// A capital as tall as the cell's faces draw them (VGA's are ten rows), not an 8 x 8 face
// centred in the cell.
TEST_P(EveryFont, CapitalsStandNineRowsTallAtLeast) {
  const int font = GetParam();
  for (char c : std::string("EHT")) {
    const Cell g = GlyphOf(font, c);
    int top = -1, bottom = -1;
    for (int r = 0; r < 16; ++r) {
      if (g[static_cast<size_t>(r)] == 0) continue;
      if (top < 0) top = r;
      bottom = r;
    }
    EXPECT_GE(bottom - top + 1, 9) << c;
  }
}

// The fonts drawn by thickening, slanting, stretching, serifing or shadowing a source face, and
// the counters their letters must keep.
struct CounterCase {
  char letter;
  int counters;
};
constexpr CounterCase kCounters[] = {
    {'A', 1}, {'B', 2}, {'D', 1}, {'O', 1}, {'P', 1}, {'Q', 1}, {'R', 1},
    {'a', 1}, {'b', 1}, {'d', 1}, {'e', 1}, {'g', 1}, {'o', 1}, {'p', 1},
    {'q', 1}, {'0', 1}, {'6', 1}, {'8', 2}, {'9', 1},
};
const std::vector<int> kTransformed = {2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 19};
constexpr int kSmallCapitals = 10;  // King draws its small letters as small capitals

class TransformedFont : public EveryFont {};
INSTANTIATE_TEST_SUITE_P(Fonts, TransformedFont, testing::ValuesIn(kTransformed),
                         [](const testing::TestParamInfo<int>& p) { return Name(p.param); });

TEST_P(TransformedFont, CountersStayOpen) {
  const int font = GetParam();
  for (CounterCase c : kCounters) {
    if (font == kSmallCapitals && c.letter >= 'a' && c.letter <= 'z') {
      // A small capital keeps the counters of its capital, whatever the small letter had.
      const char capital = static_cast<char>(c.letter - 'a' + 'A');
      const auto* found =
          std::find_if(std::begin(kCounters), std::end(kCounters),
                       [capital](const CounterCase& k) { return k.letter == capital; });
      if (found == std::end(kCounters)) continue;
      c.counters = found->counters;
    }
    EXPECT_GE(Counters(GlyphOf(font, static_cast<uint8_t>(c.letter))), c.counters)
        << "'" << c.letter << "' (" << int(static_cast<uint8_t>(c.letter)) << ")";
  }
}

// m and w keep the gaps between their three strokes: some row crosses three of them.
TEST_P(TransformedFont, StrokesOfMAndWStayApart) {
  const int font = GetParam();
  for (char c : std::string("mwMW")) {
    const Cell g = GlyphOf(font, c);
    int most = 0;
    for (int y = 0; y < 16; ++y) {
      int runs = 0;
      for (int x = 0; x < 8; ++x) runs += Ink(g, x, y) && !Ink(g, x - 1, y) ? 1 : 0;
      most = std::max(most, runs);
    }
    EXPECT_GE(most, c == 'm' || c == 'w' ? 3 : 2) << c;
  }
}

int InkOf(int font, const std::string& codes) {
  int ink = 0;
  for (char c : codes) {
    for (uint8_t row : GlyphOf(font, static_cast<uint8_t>(c))) ink += std::popcount(row);
  }
  return ink;
}

// A transform reaches the ligatures, the sharp s, the pound and the Greek as it reaches the
// letters: against its letters, they carry as much ink as the plain VGA face's do against its.
TEST_P(TransformedFont, TheRestOfTheFaceIsTransformedAlike) {
  constexpr int kComputer = 6;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const std::string others = "\x91\x92\xE1\x9C\xE0\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xED\xEE";
  const int font = GetParam();
  const double share = double(InkOf(font, others)) / InkOf(font, letters);
  const double plain = double(InkOf(kComputer, others)) / InkOf(kComputer, letters);
  EXPECT_GT(share / plain, 0.8);
  EXPECT_LT(share / plain, 1.25);
}

TEST(FontFaces, NoTwoFontsAreNearTwinsInTheirLetters) {
  ASSERT_GE(Built().size(), kDatafileBytes);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (int a = 0; a < kFontSlots; ++a) {
    for (int b = a + 1; b < kFontSlots; ++b) {
      int differ = 0, inked = 0;
      for (char c : letters) {
        const Cell ga = GlyphOf(a, c), gb = GlyphOf(b, c);
        for (size_t r = 0; r < 16; ++r) {
          differ += std::popcount(static_cast<unsigned>(ga[r] ^ gb[r]));
          inked += std::popcount(static_cast<unsigned>(ga[r] | gb[r]));
        }
      }
      EXPECT_GE(differ * 100, inked * 35) << Name(a) << " and " << Name(b);
    }
  }
}

// Where two fonts' letters differ, each pair of glyphs compared where they match best (a face
// moved by a row or a column is the same face), against the pixels either inks.
double LetterDistance(int a, int b) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int differ = 0, inked = 0;
  for (char c : letters) {
    const Cell ga = GlyphOf(a, c), gb = GlyphOf(b, c);
    int best_differ = 1 << 20, best_inked = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -2; dy <= 2; ++dy) {
        int d = 0, u = 0;
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 8; ++x) {
            const bool pa = Ink(ga, x, y), pb = Ink(gb, x - dx, y - dy);
            d += pa != pb ? 1 : 0;
            u += pa || pb ? 1 : 0;
          }
        }
        if (d < best_differ) best_differ = d, best_inked = u;
      }
    }
    differ += best_differ;
    inked += best_inked;
  }
  return double(differ) / inked;
}

TEST(FontFaces, AnyTwoFontsDifferInAFifthOfTheirLetterPixels) {
  ASSERT_GE(Built().size(), kDatafileBytes);
  for (int a = 0; a < kFontSlots; ++a) {
    for (int b = a + 1; b < kFontSlots; ++b)
      EXPECT_GE(LetterDistance(a, b), 0.2) << Name(a) << " and " << Name(b);
  }
}

// The faces that once looked alike differ in a fifth of their letters' cells, as they stand.
TEST(FontFaces, FormerLookAlikesDifferInAFifthOfTheirLetterCells) {
  const std::vector<std::vector<std::string>> groups = {{"Amb", "Future", "Pooter"},
                                                        {"Antique", "King", "Blocky", "Chunky"}};
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (const auto& group : groups) {
    for (size_t i = 0; i < group.size(); ++i) {
      for (size_t j = i + 1; j < group.size(); ++j) {
        int differ = 0;
        for (char c : letters)
          differ += Differing(GlyphOf(FontNamed(group[i]), c), GlyphOf(FontNamed(group[j]), c));
        EXPECT_GE(differ * 5, int(letters.size()) * 128) << group[i] << " and " << group[j];
      }
    }
  }
}

constexpr int kDefault = 4;

TEST(FontFaces, TheDefaultFontsCapitalsAreToldApart) {
  const std::string capitals = "RBAMNFP";
  for (size_t i = 0; i < capitals.size(); ++i) {
    for (size_t j = i + 1; j < capitals.size(); ++j) {
      EXPECT_GE(Differing(GlyphOf(kDefault, capitals[i]), GlyphOf(kDefault, capitals[j])), 8)
          << capitals[i] << " and " << capitals[j];
    }
  }
}

TEST(FontFaces, TheDefaultFontsLettersLeaveTheirRightColumnFree) {
  for (int c = 0x21; c < 0x7F; ++c) EXPECT_EQ(Column(GlyphOf(kDefault, c), 7), 0) << char(c);
}

// The default font's slant runs from the descenders to the tops of the capitals: an upright stem
// stands further right in each band of rows going up.
TEST(FontFaces, TheDefaultFontLeansThroughItsWholeHeight) {
  for (char c : std::string("HIl|")) {
    const Cell g = GlyphOf(kDefault, c);
    EXPECT_GT(LeftmostInk(g, 3, 5), LeftmostInk(g, 8, 10)) << c;
  }
  const Cell p = GlyphOf(kDefault, 'p');
  EXPECT_GT(LeftmostInk(p, 8, 10), LeftmostInk(p, 13, 14)) << "the descender leans back";
}

// Terminus's own 8 x 16 strike keeps the thin middle strokes that its outline loses at 16 px.
TEST(FontFaces, FutureKeepsItsMiddleStrokes) {
  constexpr int kFuture = 8;
  for (char c : std::string("EFH+\x9C")) {
    const Cell g = GlyphOf(kFuture, c);
    int longest = 0;
    for (int y = 4; y <= 10; ++y) {
      for (int x = 0, run = 0; x < 8; ++x) {
        run = Ink(g, x, y) ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    EXPECT_GE(longest, 3) << c;
  }
}

}  // namespace
}  // namespace qbx
