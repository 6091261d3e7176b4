#include "assets/builder/accent_marks.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

#include "assets/builder/font_transform.h"
#include "assets/builder/glyph_shape.h"
#include "platform/support/cp437.h"

namespace qbx {
namespace {

int InkBetween(const Glyph& g, int from, int to) {
  int ink = 0;
  for (int r = from; r < to; ++r) ink += std::popcount(g[static_cast<size_t>(r)]);
  return ink;
}

// The first blank row under the glyph's top ink, -1 when its ink rows run unbroken.
int FirstGap(const Glyph& g) {
  const RowSpan rows = InkRows(g);
  if (rows.top < 0) return -1;
  for (int r = rows.top; r <= rows.bottom; ++r) {
    if (g[static_cast<size_t>(r)] == 0) return r;
  }
  return -1;
}

// Takes out one row of the letter that repeats its neighbour, nearest the middle of the letter,
// closing up from above (`from_top`) or below; false when no row repeats.
bool DropRow(Glyph& g, bool from_top) {
  const RowSpan rows = InkRows(g);
  if (rows.top < 0) return false;
  int best = -1;
  for (int y = rows.top; y < rows.bottom; ++y) {
    if (g[static_cast<size_t>(y)] != g[static_cast<size_t>(y + 1)]) continue;
    if (best < 0 ||
        std::abs(2 * y - rows.top - rows.bottom) < std::abs(2 * best - rows.top - rows.bottom)) {
      best = y;
    }
  }
  if (best < 0) return false;
  if (from_top) {
    for (int y = best; y > 0; --y) g[static_cast<size_t>(y)] = g[static_cast<size_t>(y - 1)];
    g[0] = 0;
  } else {
    for (int y = best; y + 1 < kGlyphHeight; ++y)
      g[static_cast<size_t>(y)] = g[static_cast<size_t>(y + 1)];
    g[kGlyphHeight - 1] = 0;
  }
  return true;
}

}  // namespace

Glyph PlaceMark(Glyph letter, Glyph mark, bool below) {
  const RowSpan m = InkRows(mark);
  if (m.top < 0) return letter;
  if (!below) {
    const int room = InkRows(letter).top - 2 - m.bottom;  // rows to spare
    if (room < 0) mark = Shift(mark, 0, -std::min(-room, m.top));
    while (InkRows(letter).top - 2 < InkRows(mark).bottom && DropRow(letter, true)) {
    }
    // A letter with no row to spare keeps its height; the mark gives up its lowest rows.
    while (InkRows(letter).top - 2 < InkRows(mark).bottom &&
           InkRows(mark).bottom > InkRows(mark).top) {
      mark[static_cast<size_t>(InkRows(mark).bottom)] = 0;
    }
  } else {
    const int room = m.top - 1 - InkRows(letter).bottom;
    if (room < 0) mark = Shift(mark, 0, std::min(-room, kGlyphHeight - 1 - m.bottom));
    const int top = InkRows(mark).top;
    while (InkRows(letter).bottom + 1 > top && DropRow(letter, false)) {
    }
  }
  for (size_t r = 0; r < letter.size(); ++r) letter[r] |= mark[r];
  return letter;
}

bool HasMarkAbove(int code) {
  const auto base = platform::Cp437BaseLetter(static_cast<uint8_t>(code));
  return base && *base != 'C' && *base != 'c';
}

bool MarkStandsClear(const Glyph& g) {
  const int gap = FirstGap(g);
  if (gap < 0) return false;
  return InkBetween(g, 0, gap) < InkBetween(g, gap, kGlyphHeight);
}

MarkedLetter SplitMark(const Glyph& g) {
  MarkedLetter parts{{}, g};
  const int gap = FirstGap(g);
  for (int r = 0; r < gap; ++r) {
    parts.mark[static_cast<size_t>(r)] = g[static_cast<size_t>(r)];
    parts.letter[static_cast<size_t>(r)] = 0;
  }
  return parts;
}

}  // namespace qbx
