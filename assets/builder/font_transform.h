// Transformations that turn one 8 x 16 face into another: heavier, narrower, slanted, serifed,
// shadowed, dripping, and the mixing of faces (letters from one, the rest from another).
// Every change that adds ink keeps the glyph's strokes apart and its counters open.
#pragma once

#include <functional>

#include "assets/builder/font.h"

namespace qbx {

using GlyphChange = std::function<Glyph(const Glyph&, int code)>;

// The change applied to every glyph of the face but the box, shade and block pieces (B0h-DFh),
// which stay as they are so that frames still join from cell to cell.
Font Transform(const Font& font, const GlyphChange& change);

// Every stroke one pixel wider to the right (to the left where that would pass `last_column`),
// wherever the added pixel joins no strokes, closes no counter and leaves a gap open.
Glyph Thicken(const Glyph& g, int last_column = kGlyphWidth - 1);
Glyph ThickenDown(const Glyph& g);
// Rounded corners filled out square, where the stroke turns.
Glyph SquareCorners(const Glyph& g);  // the same, one pixel taller downwards
// Columns merged pairwise where it changes the fewest strokes until the glyph is `width` wide.
Glyph Narrow(const Glyph& g, int width);
// A slant through the whole height: one pixel per `rows_per_step` rows about the baseline, to the
// right (`direction` 1) or the left (-1), kept within columns 0 to `last_column` (narrowed where
// it must be) and with its strokes as connected as they were.
Glyph Lean(const Glyph& g, int direction, int last_column = kGlyphWidth - 1, int rows_per_step = 4);
// Rows `top` to `bottom` of the glyph spread over the cell's sixteen, rows repeated evenly.
Glyph Stretch(const Glyph& g, int top, int bottom);
// The glyph's ink rows spread over rows `top` to `bottom`, rows repeated or dropped evenly.
Glyph Refit(const Glyph& g, int top, int bottom);
// Feet and heads on the ends of vertical stems.
Glyph Serifs(const Glyph& g);
Glyph Shadow(const Glyph& g);  // a one-pixel shadow down and to the right, kept apart
                               // from the shape by a gap and out of its counters
// Blood running down from the shape's lower edges, in drips two columns apart at least and
// never more than a drop under the outermost columns or a bowl, where a drip would read as a
// stem or a tail (an o as a p).
Glyph Drip(const Glyph& g, int code);
Glyph Shift(const Glyph& g, int dx, int dy);

// `letters` wherever it has a glyph for a code (and `use` says so), `rest` elsewhere.
Font Merge(const Font& letters, const Font& rest, const std::function<bool(int code)>& use);

// Accented letters rebuilt from the plain letters of `font`, with the marks of `accents`: the ink
// of an accented glyph of `accents` above (or, for the cedilla, below) its plain letter's body.
// The plain letter of `font` gives up the dot of its i and, where the mark has no room above it,
// rows of its own so that the mark stands clear of it.
Font RebuildAccents(const Font& font, const Font& accents);

// The accented letters that a face drew like their plain letter or like another accented form of
// it, or with the mark touching the letter, rebuilt as RebuildAccents does.
Font MendAccents(const Font& font, const Font& marks);

bool IsBoxCode(int code);

}  // namespace qbx
