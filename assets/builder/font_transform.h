// Transformations that turn one 8 x 16 face into another: heavier, slanted, hollow, dripping,
// shadowed, and the mixing of faces (letters from one, the rest from another).
#pragma once

#include <functional>

#include "assets/builder/font.h"

namespace qbx {

using GlyphChange = std::function<Glyph(const Glyph&, int code)>;

// Which codes a change applies to. The box-drawing and block characters (B0h-DFh) are left alone
// by default so that frames still join from cell to cell.
enum class Reach { kAllButBoxes, kLettersAndDigits, kEverything };

Font Transform(const Font& font, const GlyphChange& change, Reach reach = Reach::kAllButBoxes);

Glyph Embolden(const Glyph& g);        // every pixel also one to the right
Glyph EmboldenInside(const Glyph& g);  // as Embolden, but strokes at the right edge grow left
Glyph EmboldenTall(const Glyph& g);    // one to the right and one down
// Rows above the pivot lean right, two pixels at most, the glyph kept inside its cell.
Glyph Slant(const Glyph& g, int pivot_row);
Glyph Hollow(const Glyph& g);          // the outline around the shape, its inside cleared
Glyph Shadow(const Glyph& g);          // the shape with a one-pixel shadow down and to the right
                                       // drawn as a gap: the shape over its hollow offset copy
Glyph Drip(const Glyph& g, int code);  // blood running down from the shape's lower edges
Glyph Shift(const Glyph& g, int dx, int dy);

// `letters` wherever it has a glyph for a code (and `use` says so), `rest` elsewhere.
Font Merge(const Font& letters, const Font& rest, const std::function<bool(int code)>& use);

// Accented letters rebuilt from the plain letters of `font`, with the accents of `accents`: the
// accent marks are the rows of the accented glyph of `accents` that its plain letter leaves empty.
Font RebuildAccents(const Font& font, const Font& accents);

bool IsBoxCode(int code);
bool IsLetterOrDigit(int code);

}  // namespace qbx
