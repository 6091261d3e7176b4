// Accented letters as a letter and its mark: telling the two apart and setting them with a blank
// row between them, so that an accent never touches its letter.
#pragma once

#include "assets/builder/font.h"

namespace qbx {

// Whether the accented letter of code page 437 at `code` carries its mark above the letter
// (every one but the cedillas, 80h and 87h).
bool HasMarkAbove(int code);

// Whether the glyph's top part stands clear of the rest: a blank row below it, and less ink
// above that row than below it (a mark over its letter, not a letter over its descender).
bool MarkStandsClear(const Glyph& g);

struct MarkedLetter {
  Glyph mark, letter;
};
// The rows above the glyph's first blank row below its top ink, and the rest; all of the glyph
// is the letter when no blank row parts it.
MarkedLetter SplitMark(const Glyph& g);

// The letter with `mark` set clear of it, above it or (`below`) under it: the mark moved away
// first as far as the cell allows, then the letter made shorter, one blank row left between.
Glyph PlaceMark(Glyph letter, Glyph mark, bool below);

}  // namespace qbx
