#include "assets/builder/glyph_shape.h"

#include <array>

namespace qbx {
namespace {

constexpr int kCells = kGlyphWidth * kGlyphHeight;

// Labels the connected regions of one colour; returns how many there are.
template <typename Fn>
int Label(const Glyph& g, bool ink, bool diagonals, std::array<int, kCells>& label, Fn&& on_cell) {
  label.fill(-1);
  int regions = 0;
  std::array<int, kCells> stack{};
  for (int start = 0; start < kCells; ++start) {
    if (label[static_cast<size_t>(start)] >= 0 ||
        Ink(g, start % kGlyphWidth, start / kGlyphWidth) != ink) {
      continue;
    }
    int top = 0;
    stack[static_cast<size_t>(top++)] = start;
    label[static_cast<size_t>(start)] = regions;
    while (top > 0) {
      const int cell = stack[static_cast<size_t>(--top)];
      const int x = cell % kGlyphWidth, y = cell / kGlyphWidth;
      on_cell(regions, x, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!diagonals && dx != 0 && dy != 0)) continue;
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kGlyphWidth || ny >= kGlyphHeight) continue;
          const int next = ny * kGlyphWidth + nx;
          if (label[static_cast<size_t>(next)] >= 0 || Ink(g, nx, ny) != ink) continue;
          label[static_cast<size_t>(next)] = regions;
          stack[static_cast<size_t>(top++)] = next;
        }
      }
    }
    ++regions;
  }
  return regions;
}

}  // namespace

bool Ink(const Glyph& g, int x, int y) {
  if (x < 0 || y < 0 || x >= kGlyphWidth || y >= kGlyphHeight) return false;
  return (g[static_cast<size_t>(y)] >> (7 - x)) & 1;
}

void SetInk(Glyph& g, int x, int y) {
  if (x < 0 || y < 0 || x >= kGlyphWidth || y >= kGlyphHeight) return;
  g[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
}

Glyph CounterArea(const Glyph& g) {
  std::array<int, kCells> label{};
  std::array<bool, kCells> open{};
  Label(g, false, false, label, [&](int region, int x, int y) {
    if (x == 0 || y == 0 || x == kGlyphWidth - 1 || y == kGlyphHeight - 1) {
      open[static_cast<size_t>(region)] = true;
    }
  });
  Glyph area{};
  for (int cell = 0; cell < kCells; ++cell) {
    const int region = label[static_cast<size_t>(cell)];
    if (region >= 0 && !open[static_cast<size_t>(region)]) {
      SetInk(area, cell % kGlyphWidth, cell / kGlyphWidth);
    }
  }
  return area;
}

int Counters(const Glyph& g) {
  std::array<int, kCells> label{};
  std::array<bool, kCells> open{};
  const int regions = Label(g, false, false, label, [&](int region, int x, int y) {
    if (x == 0 || y == 0 || x == kGlyphWidth - 1 || y == kGlyphHeight - 1) {
      open[static_cast<size_t>(region)] = true;
    }
  });
  int counters = 0;
  for (int r = 0; r < regions; ++r) counters += open[static_cast<size_t>(r)] ? 0 : 1;
  return counters;
}

int Strokes(const Glyph& g) {
  std::array<int, kCells> label{};
  return Label(g, true, true, label, [](int, int, int) {});
}

bool SafeToInk(const Glyph& g, int x, int y) {
  if (x < 0 || y < 0 || x >= kGlyphWidth || y >= kGlyphHeight || Ink(g, x, y)) return false;
  // The eight neighbours in order round the pixel.
  constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  bool n[8];
  for (int i = 0; i < 8; ++i) n[i] = Ink(g, x + kDx[i], y + kDy[i]);
  // The last white pixel of a gap between two strokes, or between two arms of one.
  if ((n[0] && n[4]) || (n[2] && n[6])) return false;
  // Exactly one stroke among the neighbours: then the pixel joins nothing and, black being
  // 8-connected and white 4-connected, it closes or splits no counter either.
  int root[8];
  for (int i = 0; i < 8; ++i) root[i] = i;
  auto find = [&root](int i) {
    while (root[i] != i) i = root[i];
    return i;
  };
  auto join = [&](int a, int b) {
    if (n[a] && n[b]) root[find(a)] = find(b);
  };
  for (int i = 0; i < 8; ++i) {
    join(i, (i + 1) % 8);                  // neighbours next to each other round the ring
    if (i % 2 == 0) join(i, (i + 2) % 8);  // two sides meet diagonally across a corner
  }
  int strokes = 0;
  for (int i = 0; i < 8; ++i) strokes += n[i] && find(i) == i ? 1 : 0;
  return strokes == 1;
}

Glyph LargestStroke(const Glyph& g) {
  std::array<int, kCells> label{};
  std::array<int, kCells> size{};
  const int regions = Label(g, true, true, label,
                            [&](int region, int, int) { ++size[static_cast<size_t>(region)]; });
  if (regions == 0) return g;
  int best = 0;
  for (int r = 1; r < regions; ++r) {
    if (size[static_cast<size_t>(r)] > size[static_cast<size_t>(best)]) best = r;
  }
  Glyph out{};
  for (int cell = 0; cell < kCells; ++cell) {
    if (label[static_cast<size_t>(cell)] == best &&
        Ink(g, cell % kGlyphWidth, cell / kGlyphWidth)) {
      SetInk(out, cell % kGlyphWidth, cell / kGlyphWidth);
    }
  }
  return out;
}

RowSpan InkRows(const Glyph& g) {
  RowSpan span;
  for (int r = 0; r < kGlyphHeight; ++r) {
    if (!g[static_cast<size_t>(r)]) continue;
    if (span.top < 0) span.top = r;
    span.bottom = r;
  }
  return span;
}

}  // namespace qbx
