// Hand-drawn glyphs for faces no installed font provides: runic shapes for the Latin letters and
// fourteen-segment display characters.
#pragma once

#include <optional>

#include "assets/builder/font.h"

namespace qbx {

// The rune standing for letter `letter` (A-Z or a-z; both cases share one rune), drawn with
// one-pixel strokes in rows 2-13; nullopt for any other character.
std::optional<Glyph> RuneGlyph(char letter);

// The letter or digit as a fourteen-segment display shows it (both cases alike), with gaps
// where the segments meet; nullopt for any other character.
std::optional<Glyph> SegmentGlyph(char ch);

}  // namespace qbx
