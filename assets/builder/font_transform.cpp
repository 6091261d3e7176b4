#include "assets/builder/font_transform.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

#include "assets/builder/accent_marks.h"
#include "assets/builder/glyph_shape.h"
#include "platform/support/cp437.h"

namespace qbx {

bool IsBoxCode(int code) {
  return code >= 0xB0 && code <= 0xDF;
}

Font Transform(const Font& font, const GlyphChange& change) {
  Font out = font;
  for (int code = 0; code < kGlyphCount; ++code) {
    if (IsBoxCode(code)) continue;
    const Glyph& glyph = font.glyphs[static_cast<size_t>(code)];
    Glyph changed = change(glyph, code);
    // A change that adds ink below (a shadow, a drip, a heavier stroke) would close the row
    // between an accent and its letter: the two are changed apart and set clear again.
    const std::optional<uint8_t> base = platform::Cp437BaseLetter(static_cast<uint8_t>(code));
    if (base && HasMarkAbove(code) && MarkStandsClear(glyph) && !MarkStandsClear(changed)) {
      const MarkedLetter parts = SplitMark(glyph);
      changed = PlaceMark(change(parts.letter, *base), change(parts.mark, code), false);
    }
    out.glyphs[static_cast<size_t>(code)] = changed;
  }
  return out;
}

Glyph Thicken(const Glyph& g, int last_column) {
  Glyph out = g;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (!Ink(g, x, y)) continue;
      const int to = x + 1 <= last_column ? x + 1 : x - 1;
      if (!Ink(g, to, y) && SafeToInk(out, to, y)) SetInk(out, to, y);
    }
  }
  return out;
}

Glyph SquareCorners(const Glyph& g) {
  Glyph out = g;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (Ink(g, x, y)) continue;
      // The outer corner of a curve: strokes leave the pixel on two sides that meet, and the
      // pixel between them diagonally is ink.
      for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        if (Ink(g, x + dx, y) && Ink(g, x, y + dy) && !Ink(g, x - dx, y) && !Ink(g, x, y - dy) &&
            SafeToInk(out, x, y)) {
          SetInk(out, x, y);
          break;
        }
      }
    }
  }
  return out;
}

Glyph ThickenDown(const Glyph& g) {
  Glyph out = g;
  for (int y = 0; y + 1 < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (Ink(g, x, y) && !Ink(g, x, y + 1) && SafeToInk(out, x, y + 1)) SetInk(out, x, y + 1);
    }
  }
  return out;
}

Glyph Shift(const Glyph& g, int dx, int dy) {
  Glyph out{};
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (Ink(g, x, y)) SetInk(out, x + dx, y + dy);
    }
  }
  return out;
}

namespace {

struct ColumnSpan {
  int left = kGlyphWidth, right = -1;
};

ColumnSpan InkColumns(const Glyph& g) {
  ColumnSpan span;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (Ink(g, x, y)) span.left = std::min(span.left, x), span.right = std::max(span.right, x);
    }
  }
  return span;
}

int Runs(const Glyph& g, int y) {
  int runs = 0;
  for (int x = 0; x < kGlyphWidth; ++x) runs += Ink(g, x, y) && !Ink(g, x - 1, y) ? 1 : 0;
  return runs;
}

// Column c + 1 laid over column c, the columns right of it moved one to the left.
Glyph MergeColumns(const Glyph& g, int c) {
  Glyph out{};
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (Ink(g, x, y)) SetInk(out, x <= c ? x : x - 1, y);
    }
  }
  return out;
}

// A small fixed hash, so that drips are the same on every build.
unsigned Mix(unsigned a, unsigned b) {
  unsigned h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 13);
}

}  // namespace

Glyph Narrow(const Glyph& g, int width) {
  Glyph out = g;
  const int counters = Counters(g), strokes = Strokes(g);
  for (ColumnSpan span = InkColumns(out); span.right - span.left + 1 > width;
       span = InkColumns(out)) {
    Glyph best = out;
    long best_score = -1;
    for (int c = span.left; c < span.right; ++c) {
      const Glyph merged = MergeColumns(out, c);
      long score = Counters(merged) == counters && Strokes(merged) == strokes ? 0 : 1000;
      for (int y = 0; y < kGlyphHeight; ++y) {
        score += 10 * std::abs(Runs(merged, y) - Runs(out, y));
        score += Ink(out, c, y) != Ink(out, c + 1, y) ? 1 : 0;
      }
      score = score * 16 + std::abs(2 * c + 1 - (span.left + span.right));
      if (best_score < 0 || score < best_score) best = merged, best_score = score;
    }
    out = best;
  }
  return out;
}

namespace {

constexpr int kBelowBaseline = 12;  // the first row under the baseline of the PC faces

// Rows above `pivot` lean one pixel further for every `rows_per_step` rows; the descenders,
// below the baseline, lean the other way.
Glyph LeanAbout(const Glyph& g, int direction, int last_column, int rows_per_step, int pivot) {
  auto lean = [direction, rows_per_step, pivot](int y) {
    if (y > kBelowBaseline)
      return -direction * ((y - kBelowBaseline + rows_per_step - 1) / rows_per_step);
    return direction * (std::max(0, pivot - y) / rows_per_step);
  };
  int left = 1 << 10, right = -(1 << 10);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (!Ink(g, x, y)) continue;
      left = std::min(left, x + lean(y));
      right = std::max(right, x + lean(y));
    }
  }
  if (right < left) return g;
  // A glyph too wide to lean inside the columns is made narrower first.
  const ColumnSpan span = InkColumns(g);
  const int width = span.right - span.left + 1;
  if (right - left > last_column && width > 1) {
    return LeanAbout(Narrow(g, width - 1), direction, last_column, rows_per_step, pivot);
  }
  const int move = right > last_column ? last_column - right : std::max(0, -left);
  Glyph leaned{};
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (!Ink(g, x, y)) continue;
      const int to = x + lean(y) + move;
      SetInk(leaned, to, y);
      // Where the lean steps, a stroke that ran on diagonally into the next row would come
      // apart and open its counter: a pixel in this row bridges the step.
      for (int dx = -1; dx <= 1; ++dx) {
        if (!Ink(g, x + dx, y + 1)) continue;
        const int below = x + dx + lean(y + 1) + move;
        if (std::abs(below - to) == 2) SetInk(leaned, (below + to) / 2, y);
      }
    }
  }
  return leaned;
}

}  // namespace

Glyph Lean(const Glyph& g, int direction, int last_column, int rows_per_step) {
  // Where a step of the lean would close a gap (a stroke moved under the gap beside it), the
  // steps move up a row, and again; a glyph that no placing of the steps keeps open stays upright.
  const int counters = Counters(g), strokes = Strokes(g);
  for (int shift = 0; shift < rows_per_step; ++shift) {
    const Glyph leaned =
        LeanAbout(g, direction, last_column, rows_per_step, kBelowBaseline - shift);
    if (Counters(leaned) == counters && Strokes(leaned) == strokes) return leaned;
  }
  return LeanAbout(g, 0, last_column, rows_per_step, kBelowBaseline);
}

// The glyph's rows from `top` to `bottom` spread over the whole cell, rows repeated evenly.
Glyph Stretch(const Glyph& g, int top, int bottom) {
  Glyph out{};
  const int rows = bottom - top + 1;
  for (int y = 0; y < kGlyphHeight; ++y) {
    out[static_cast<size_t>(y)] = g[static_cast<size_t>(top + y * rows / kGlyphHeight)];
  }
  return out;
}

Glyph Refit(const Glyph& g, int top, int bottom) {
  const RowSpan rows = InkRows(g);
  if (rows.top < 0 || bottom <= top) return g;
  Glyph out{};
  const int from = rows.bottom - rows.top, to = bottom - top;
  for (int y = top; y <= bottom; ++y) {
    const int source = rows.top + ((y - top) * 2 * from + to) / (2 * to);
    out[static_cast<size_t>(y)] = g[static_cast<size_t>(source)];
  }
  return out;
}

Glyph Serifs(const Glyph& g) {
  Glyph out = g;
  auto solid = [&g](int y, int a, int b) {
    for (int x = a; x <= b; ++x) {
      if (!Ink(g, x, y)) return false;
    }
    return !Ink(g, a - 1, y) && !Ink(g, b + 1, y);
  };
  auto clear = [&g](int y, int a, int b) {
    for (int x = a - 1; x <= b + 1; ++x) {
      if (Ink(g, x, y)) return false;
    }
    return true;
  };
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int a = 0; a < kGlyphWidth; ++a) {
      if (!Ink(g, a, y) || Ink(g, a - 1, y)) continue;
      int b = a;
      while (Ink(g, b + 1, y)) ++b;
      if (b - a > 2) continue;  // a bar, not the end of a stem
      // A stem three rows long at least, ending here with nothing beyond it.
      const bool foot =
          solid(y, a, b) && solid(y - 1, a, b) && solid(y - 2, a, b) && clear(y + 1, a, b);
      const bool head =
          solid(y, a, b) && solid(y + 1, a, b) && solid(y + 2, a, b) && clear(y - 1, a, b);
      if (!foot && !head) continue;
      for (int side : {a - 1, b + 1}) {
        // The last column stays free so that letters do not touch.
        if (side < kGlyphWidth - 1 && SafeToInk(out, side, y)) SetInk(out, side, y);
      }
    }
  }
  return out;
}

Glyph Shadow(const Glyph& g) {
  const Glyph offset = Shift(g, 1, 1);
  const Glyph inside = CounterArea(g);
  Glyph out;
  for (size_t r = 0; r < g.size(); ++r) {
    // The shadow keeps a one-pixel gap from the shape and stays out of its counters.
    const uint8_t near = static_cast<uint8_t>(g[r] | g[r] >> 1 | g[r] << 1);
    out[r] = static_cast<uint8_t>(g[r] | (offset[r] & ~near & ~inside[r]));
  }
  return out;
}

Glyph Drip(const Glyph& g, int code) {
  Glyph out = g;
  const ColumnSpan span = InkColumns(g);
  const Glyph bowls = CounterArea(g);
  int last_drip = -2;
  for (int x = 0; x < kGlyphWidth; ++x) {
    // The lowest pixel of the column above the descender area is where blood gathers.
    int lowest = -1;
    for (int y = 0; y < 13; ++y) {
      if (Ink(g, x, y)) lowest = y;
    }
    if (lowest < 0 || Ink(g, x, lowest + 1)) continue;
    const unsigned h = Mix(static_cast<unsigned>(code), static_cast<unsigned>(x));
    if (h % 5 >= 2 || x - last_drip < 2) continue;  // two columns in five drip, apart
    last_drip = x;
    bool under_bowl = false;
    for (int y = 0; y < lowest; ++y) under_bowl = under_bowl || Ink(bowls, x, y);
    const bool short_drop = x == span.left || x == span.right || under_bowl;
    const int length = short_drop ? 1 : 1 + static_cast<int>((h >> 8) % 3);
    // A drip stops short of any ink below it, so it joins no strokes.
    for (int y = lowest + 1; y <= lowest + length && y < kGlyphHeight; ++y) {
      if (Ink(g, x, y + 1) || Ink(g, x - 1, y + 1) || Ink(g, x + 1, y + 1)) break;
      SetInk(out, x, y);
    }
  }
  return out;
}

Font Merge(const Font& letters, const Font& rest, const std::function<bool(int code)>& use) {
  Font out = rest;
  for (int code = 0; code < kGlyphCount; ++code) {
    const auto c = static_cast<size_t>(code);
    if (letters.present[c] && use(code)) {
      out.glyphs[c] = letters.glyphs[c];
      out.present.set(c);
    }
  }
  return out;
}

namespace {

// How many rows (0 to 3) `accented` raises the plain letter: the shift under which the plain
// letter covers the most of it.
int RaisedBy(const Glyph& plain, const Glyph& accented) {
  int best = 0, best_overlap = -1;
  for (int up = 0; up <= 3; ++up) {
    const Glyph moved = Shift(plain, 0, -up);
    int overlap = 0;
    for (size_t r = 0; r < moved.size(); ++r) {
      overlap += std::popcount(static_cast<unsigned>(moved[r] & accented[r]));
      overlap -= std::popcount(static_cast<unsigned>(moved[r] & ~accented[r]));
    }
    if (overlap > best_overlap) best = up, best_overlap = overlap;
  }
  return best;
}

// The letter without a small stroke standing clear above its body, such as the dot of an i.
Glyph WithoutDot(const Glyph& g) {
  const Glyph body = LargestStroke(g);
  Glyph rest = g;
  int ink = 0, body_ink = 0;
  for (size_t r = 0; r < g.size(); ++r) {
    rest[r] = static_cast<uint8_t>(g[r] & ~body[r]);
    ink += std::popcount(g[r]);
    body_ink += std::popcount(body[r]);
  }
  const RowSpan above = InkRows(rest), body_rows = InkRows(body);
  const bool dot = above.top >= 0 && above.bottom < body_rows.top - 0 && ink - body_ink <= 6 &&
                   body_ink * 10 >= ink * 6;
  return dot ? body : g;
}

}  // namespace

Font RebuildAccents(const Font& font, const Font& accents) {
  Font out = font;
  for (int code = 0x80; code < kGlyphCount; ++code) {
    const std::optional<uint8_t> base = platform::Cp437BaseLetter(static_cast<uint8_t>(code));
    if (!base) continue;
    const Glyph& accented = accents.glyphs[static_cast<size_t>(code)];
    const bool cedilla = *base == 'C' || *base == 'c';
    RowSpan body = InkRows(LargestStroke(accents.glyphs[*base]));
    if (cedilla) {
      // A face may raise its letter to make room for the cedilla: the body ends where the plain
      // letter, moved up as far as it best covers the accented one, ends.
      body.bottom -= RaisedBy(accents.glyphs[*base], accented);
    }
    Glyph mark{};
    for (int r = 0; r < kGlyphHeight; ++r) {
      if (cedilla ? r > body.bottom : r < body.top) {
        mark[static_cast<size_t>(r)] = accented[static_cast<size_t>(r)];
      }
    }
    Glyph letter = font.glyphs[*base];
    if (*base == 'i') letter = WithoutDot(letter);  // the accent takes the place of the dot
    out.glyphs[static_cast<size_t>(code)] = PlaceMark(letter, mark, cedilla);
    out.present.set(static_cast<size_t>(code));
  }
  return out;
}

}  // namespace qbx

namespace qbx {

Font MendAccents(const Font& font, const Font& marks) {
  const Font rebuilt = RebuildAccents(font, marks);
  Font out = font;
  for (int code = 0x80; code < kGlyphCount; ++code) {
    const std::optional<uint8_t> base = platform::Cp437BaseLetter(static_cast<uint8_t>(code));
    if (!base) continue;
    const Glyph& glyph = font.glyphs[static_cast<size_t>(code)];
    bool twin = glyph == font.glyphs[*base];
    for (int other = 0x80; other < kGlyphCount; ++other) {
      twin = twin ||
             (other != code && platform::Cp437BaseLetter(static_cast<uint8_t>(other)) == base &&
              glyph == font.glyphs[static_cast<size_t>(other)]);
    }
    // A mark drawn onto its letter is set clear of it, as rebuilt.
    const bool touching = HasMarkAbove(code) && !MarkStandsClear(glyph);
    if (twin || touching)
      out.glyphs[static_cast<size_t>(code)] = rebuilt.glyphs[static_cast<size_t>(code)];
  }
  return out;
}

}  // namespace qbx
