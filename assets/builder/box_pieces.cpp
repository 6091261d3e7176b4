#include "assets/builder/box_pieces.h"

#include "assets/builder/glyph_shape.h"

namespace qbx {
namespace {

// Up, down, left and right for B3h to DAh.
constexpr std::array<BoxArms, kLastBoxPiece - kFirstBoxPiece + 1> kArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

uint16_t Column(const Glyph& g, int x) {
  uint16_t bits = 0;
  for (int y = 0; y < kGlyphHeight; ++y) bits = static_cast<uint16_t>(bits << 1 | Ink(g, x, y));
  return bits;
}

}  // namespace

BoxArms ArmsOf(int code) {
  if (code < kFirstBoxPiece || code > kLastBoxPiece) return {0, 0, 0, 0};
  return kArms[static_cast<size_t>(code - kFirstBoxPiece)];
}

bool BoxesJoin(const Font& font) {
  for (int a = kFirstBoxPiece; a <= kLastBoxPiece; ++a) {
    const Glyph& ga = font.glyphs[static_cast<size_t>(a)];
    const BoxArms arms = ArmsOf(a);
    if ((arms.up == 0) != (ga.front() == 0) || (arms.down == 0) != (ga.back() == 0) ||
        (arms.left == 0) != (Column(ga, 0) == 0) ||
        (arms.right == 0) != (Column(ga, kGlyphWidth - 1) == 0)) {
      return false;
    }
    for (int b = kFirstBoxPiece; b <= kLastBoxPiece; ++b) {
      const Glyph& gb = font.glyphs[static_cast<size_t>(b)];
      const BoxArms other = ArmsOf(b);
      if (arms.right != 0 && arms.right == other.left &&
          Column(ga, kGlyphWidth - 1) != Column(gb, 0)) {
        return false;
      }
      if (arms.down != 0 && arms.down == other.up && ga.back() != gb.front()) return false;
    }
  }
  return true;
}

}  // namespace qbx
