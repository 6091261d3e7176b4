// Hand-drawn glyphs for faces no installed font provides: runic shapes for the Latin letters and
// fourteen-segment display characters.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "assets/builder/font.h"

namespace qbx {

// The rune standing for letter `letter` (A-Z or a-z; both cases share one rune), drawn with
// one-pixel strokes in rows 2-13; nullopt for any other character.
std::optional<Glyph> RuneGlyph(char letter);

// The letter or digit as a fourteen-segment display shows it (both cases alike), with gaps
// where the segments meet; nullopt for any other character.
std::optional<Glyph> SegmentGlyph(char ch);

// A glyph drawn as text, one string a row ('#' ink, anything else blank), its first row at row
// `top` of the cell; for the few letters a face draws so that they read as another letter.
Glyph DrawnGlyph(std::initializer_list<std::string_view> rows, int top);

}  // namespace qbx
