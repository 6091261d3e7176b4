#include "assets/builder/font_transform.h"

#include <algorithm>
#include <optional>

#include "platform/cp437.h"

namespace qbx {

bool IsBoxCode(int code) {
  return code >= 0xB0 && code <= 0xDF;
}

bool IsLetterOrDigit(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z') ||
         platform::Cp437BaseLetter(static_cast<uint8_t>(code)).has_value();
}

Font Transform(const Font& font, const GlyphChange& change, Reach reach) {
  Font out = font;
  for (int code = 0; code < kGlyphCount; ++code) {
    if (reach == Reach::kAllButBoxes && IsBoxCode(code)) continue;
    if (reach == Reach::kLettersAndDigits && !IsLetterOrDigit(code)) continue;
    out.glyphs[static_cast<size_t>(code)] = change(font.glyphs[static_cast<size_t>(code)], code);
  }
  return out;
}

Glyph Embolden(const Glyph& g) {
  Glyph out;
  for (size_t r = 0; r < g.size(); ++r) out[r] = static_cast<uint8_t>(g[r] | g[r] >> 1);
  return out;
}

Glyph EmboldenInside(const Glyph& g) {
  Glyph out;
  for (size_t r = 0; r < g.size(); ++r) {
    // A stroke in the last column grows to the left, where the cell has room.
    out[r] = static_cast<uint8_t>(g[r] | g[r] >> 1 | ((g[r] & 1) << 1));
  }
  return out;
}

Glyph EmboldenTall(const Glyph& g) {
  Glyph wide = Embolden(g);
  Glyph out = wide;
  for (size_t r = 1; r < g.size(); ++r) out[r] |= wide[r - 1];
  return out;
}

Glyph Shift(const Glyph& g, int dx, int dy) {
  Glyph out{};
  for (int r = 0; r < kGlyphHeight; ++r) {
    const int from = r - dy;
    if (from < 0 || from >= kGlyphHeight) continue;
    const unsigned row = g[static_cast<size_t>(from)];
    out[static_cast<size_t>(r)] = static_cast<uint8_t>(dx >= 0 ? row >> dx : (row << -dx) & 0xFF);
  }
  return out;
}

Glyph Slant(const Glyph& g, int pivot_row) {
  // Rows lean right by up to two pixels at the top; the whole glyph first moves left as far as
  // its empty columns allow, so the lean does not push strokes out of the cell.
  auto lean = [pivot_row](int r) { return r >= pivot_row ? 0 : ((pivot_row - r) * 2 + 5) / 10; };
  int overflow = 0, room = kGlyphWidth;
  for (int r = 0; r < kGlyphHeight; ++r) {
    const unsigned row = g[static_cast<size_t>(r)];
    if (!row) continue;
    int rightmost = 0, leftmost = kGlyphWidth;
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (row & (0x80u >> x)) rightmost = x, leftmost = std::min(leftmost, x);
    }
    overflow = std::max(overflow, rightmost + lean(r) - (kGlyphWidth - 1));
    room = std::min(room, leftmost);
  }
  const int back = std::min(overflow, room);
  Glyph out{};
  for (int r = 0; r < kGlyphHeight; ++r) {
    const unsigned row = g[static_cast<size_t>(r)];
    int rightmost = 0;
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (row & (0x80u >> x)) rightmost = x;
    }
    // A row that still would not fit leans less rather than losing its last pixels.
    const int shift = std::min(lean(r) - back, kGlyphWidth - 1 - rightmost);
    out[static_cast<size_t>(r)] =
        static_cast<uint8_t>(shift >= 0 ? row >> shift : (row << -shift) & 0xFF);
  }
  return out;
}

namespace {

Glyph Dilate(const Glyph& g) {
  Glyph out{};
  for (int r = 0; r < kGlyphHeight; ++r) {
    unsigned acc = 0;
    for (int d = -1; d <= 1; ++d) {
      const int s = r + d;
      if (s < 0 || s >= kGlyphHeight) continue;
      const unsigned row = g[static_cast<size_t>(s)];
      acc |= row | row >> 1 | (row << 1 & 0xFF);
    }
    out[static_cast<size_t>(r)] = static_cast<uint8_t>(acc);
  }
  return out;
}

// A small fixed hash, so the drips of a glyph are the same on every build.
unsigned Mix(unsigned a, unsigned b) {
  unsigned h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 13);
}

}  // namespace

Glyph Hollow(const Glyph& g) {
  const Glyph grown = Dilate(g);
  Glyph out;
  for (size_t r = 0; r < g.size(); ++r) out[r] = static_cast<uint8_t>(grown[r] & ~g[r]);
  return out;
}

Glyph Shadow(const Glyph& g) {
  const Glyph offset = Shift(g, 1, 1);
  Glyph out;
  for (size_t r = 0; r < g.size(); ++r) {
    // The shape, then its shadow wherever the shape and a one-pixel gap around it leave room.
    const uint8_t gap = static_cast<uint8_t>(g[r] | g[r] >> 1);
    out[r] = static_cast<uint8_t>(g[r] | (offset[r] & ~gap & ~(g[r] << 1)));
  }
  return out;
}

Glyph Drip(const Glyph& g, int code) {
  Glyph out = g;
  for (int column = 0; column < kGlyphWidth; ++column) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> column);
    // The lowest pixel of the column above the descender area is where blood gathers.
    int lowest = -1;
    for (int r = 0; r < 13; ++r) {
      if (g[static_cast<size_t>(r)] & bit) lowest = r;
    }
    if (lowest < 0) continue;
    if (lowest + 1 < kGlyphHeight && (g[static_cast<size_t>(lowest + 1)] & bit)) continue;
    const unsigned h = Mix(static_cast<unsigned>(code), static_cast<unsigned>(column));
    if (h % 5 >= 2) continue;  // two columns in five drip
    const int length = 1 + static_cast<int>((h >> 8) % 3);
    for (int r = lowest + 1; r <= lowest + length && r < kGlyphHeight; ++r) {
      out[static_cast<size_t>(r)] |= bit;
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

Font RebuildAccents(const Font& font, const Font& accents) {
  Font out = font;
  for (int code = 0x80; code < kGlyphCount; ++code) {
    const std::optional<uint8_t> base = platform::Cp437BaseLetter(static_cast<uint8_t>(code));
    if (!base) continue;
    const Glyph& plain = accents.glyphs[*base];
    const Glyph& accented = accents.glyphs[static_cast<size_t>(code)];
    Glyph glyph = font.glyphs[*base];
    const bool cedilla = *base == 'C' || *base == 'c';
    int first_plain = kGlyphHeight, last_plain = -1;
    for (int r = 0; r < kGlyphHeight; ++r) {
      if (plain[static_cast<size_t>(r)]) {
        first_plain = std::min(first_plain, r);
        last_plain = r;
      }
    }
    for (int r = 0; r < kGlyphHeight; ++r) {
      const bool above = r < first_plain;
      const bool below = cedilla && r > last_plain;
      if (above || below) glyph[static_cast<size_t>(r)] |= accented[static_cast<size_t>(r)];
    }
    out.glyphs[static_cast<size_t>(code)] = glyph;
    out.present.set(static_cast<size_t>(code));
  }
  return out;
}

}  // namespace qbx
