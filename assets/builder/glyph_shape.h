// The shape of a glyph as a reader sees it: strokes (black pixels, 8-connected) and counters
// (white areas the strokes enclose, 4-connected; the outside of the cell is open), and the test
// that lets a transform add ink without joining strokes or closing a counter.
#pragma once

#include "assets/builder/font.h"

namespace qbx {

bool Ink(const Glyph& g, int x, int y);  // false outside the cell
void SetInk(Glyph& g, int x, int y);     // no effect outside the cell

int Counters(const Glyph& g);
int Strokes(const Glyph& g);
Glyph CounterArea(const Glyph& g);  // the white pixels of all counters

// Whether inking white pixel (x, y) keeps every stroke and counter as it is and leaves at least
// one pixel of white in every gap between strokes (no black both above and below it, or both
// left and right of it).
bool SafeToInk(const Glyph& g, int x, int y);

// The largest stroke of the glyph (the stem of i without its dot, the letter without its accent).
Glyph LargestStroke(const Glyph& g);

struct RowSpan {
  int top = -1, bottom = -1;  // -1 for a blank glyph
};
RowSpan InkRows(const Glyph& g);

}  // namespace qbx
