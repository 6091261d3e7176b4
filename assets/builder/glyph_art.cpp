#include "assets/builder/glyph_art.h"

#include <array>
#include <string_view>
#include <vector>

namespace qbx {
namespace {

constexpr int kRows = 12;  // the runes stand on rows 2-13, the capital height of the PC faces
using Drawing = std::array<std::string_view, kRows>;

// One rune of the elder row for each Latin letter, by sound where one exists.
constexpr std::array<Drawing, 26> kRunes = {{
    {"#      ", "##     ", "# #    ", "#  #   ", "## #   ", "# # #  ", "#  # # ", "#   #  ",
     "#    # ", "#      ", "#      ", "#      "},  // A ansuz
    {"##     ", "# ##   ", "#   ## ", "#   #  ", "# ##   ", "##     ", "# ##   ", "#   ## ",
     "#   #  ", "# ##   ", "##     ", "#      "},  // B berkanan
    {"     # ", "    #  ", "   #   ", "  #    ", " #     ", "#      ", "#      ", " #     ",
     "  #    ", "   #   ", "    #  ", "     # "},  // C kaunan
    {"#     #", "##   ##", "# # # #", "#  #  #", "# # # #", "##   ##", "#     #", "##   ##",
     "# # # #", "#  #  #", "#     #", "#     #"},  // D dagaz
    {"#     #", "##   ##", "# # # #", "#  #  #", "#     #", "#     #", "#     #", "#     #",
     "#     #", "#     #", "#     #", "#     #"},  // E ehwaz
    {"#   #  ", "#  #   ", "# #  # ", "##  #  ", "#  #   ", "# #    ", "##     ", "#      ",
     "#      ", "#      ", "#      ", "#      "},  // F fehu
    {"#     #", " #   # ", "  # #  ", "   #   ", "  # #  ", " #   # ", "#     #", "       ",
     "       ", "       ", "       ", "       "},  // G gebo, drawn small
    {"#    # ", "#    # ", "#    # ", "##   # ", "# #  # ", "#  # # ", "#   ## ", "#    # ",
     "#    # ", "#    # ", "#    # ", "#    # "},  // H haglaz
    {"   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ",
     "   #   ", "   #   ", "   #   ", "   #   "},  // I isaz
    {"  #    ", " #     ", "#      ", " #     ", "  #  # ", "    #  ", "   #   ", "    #  ",
     "     # ", "       ", "       ", "       "},  // J jera
    {"  #    ", "  #    ", "  #   #", "  #  # ", "  # #  ", "  ##   ", "  #    ", "  #    ",
     "  #    ", "  #    ", "  #    ", "  #    "},  // K: the younger kaun, a branch from the stem
    {"  #    ", "  ##   ", "  # #  ", "  #  # ", "  #    ", "  #    ", "  #    ", "  #    ",
     "  #    ", "  #    ", "  #    ", "  #    "},  // L laguz
    {"#     #", "##   ##", "# # # #", "#  #  #", "# # # #", "##   ##", "#     #", "#     #",
     "#     #", "#     #", "#     #", "#     #"},  // M mannaz
    {"  #    ", "  #    ", "  #    ", "  #    ", "  ##   ", "  # #  ", "  #  # ", "  #    ",
     "  #    ", "  #    ", "  #    ", "  #    "},  // N naudiz
    {"   #   ", "  # #  ", " #   # ", "#     #", " #   # ", "  # #  ", "   #   ", "  # #  ",
     " #   # ", "#     #", "#     #", "#     #"},  // O othala
    {"#     #", "#    # ", "#   #  ", "##     ", "# #    ", "#  #   ", "#  #   ", "# #    ",
     "##     ", "#   #  ", "#    # ", "#     #"},  // P perth
    {"   #   ", "  ###  ", " # # # ", "#  #  #", "   #   ", "   #   ", "   #   ", "   #   ",
     "  # #  ", " #   # ", "#     #", "       "},  // Q: an arrow at both ends
    {"###    ", "#  #   ", "#   #  ", "#  #   ", "###    ", "# #    ", "#  #   ", "#   #  ",
     "#    # ", "#     #", "#      ", "#      "},  // R raido
    {"     # ", "    #  ", "   #   ", "  #    ", " #     ", "  #    ", "   #   ", "    #  ",
     "   #   ", "  #    ", " #     ", "#      "},  // S sowilo
    {"   #   ", "  ###  ", " # # # ", "#  #  #", "   #   ", "   #   ", "   #   ", "   #   ",
     "   #   ", "   #   ", "   #   ", "   #   "},  // T tiwaz
    {"###    ", "#  #   ", "#   #  ", "#    # ", "#     #", "#     #", "#     #", "#     #",
     "#     #", "#     #", "#     #", "#     #"},  // U uruz
    {"###    ", "#  #   ", "#   #  ", "#    # ", "#     #", "#     #", "#  #  #", "#     #",
     "#     #", "#     #", "#     #", "#     #"},  // V: uruz with a dot
    {"#      ", "##     ", "# #    ", "#  #   ", "# #    ", "##     ", "#      ", "#      ",
     "#      ", "#      ", "#      ", "#      "},  // W wunjo
    {"#  #  #", " # # # ", "  ###  ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ",
     "   #   ", "   #   ", "   #   ", "   #   "},  // X: algiz
    {"   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ",
     "   #   ", "  ###  ", " # # # ", "#  #  #"},  // Y: algiz upside down
    {"#     #", " #   # ", "  # #  ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ",
     "  # #  ", " #   # ", "#     #", "       "},  // Z: forked at both ends
}};

// The fourteen segments of the display, each as the pixels (column, row) it lights.
enum Segment : uint16_t {
  kTop = 1 << 0,
  kUpperLeft = 1 << 1,
  kUpperRight = 1 << 2,
  kMiddleLeft = 1 << 3,
  kMiddleRight = 1 << 4,
  kLowerLeft = 1 << 5,
  kLowerRight = 1 << 6,
  kBottom = 1 << 7,
  kUpperCentre = 1 << 8,
  kLowerCentre = 1 << 9,
  kDiagUpLeft = 1 << 10,
  kDiagUpRight = 1 << 11,
  kDiagDownLeft = 1 << 12,
  kDiagDownRight = 1 << 13,
};

struct Pixel {
  int x, y;
};

constexpr int kSegTop = 2, kSegMiddle = 7, kSegBottom = 12;

std::vector<Pixel> SegmentPixels(uint16_t segment) {
  std::vector<Pixel> p;
  auto row = [&](int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) p.push_back({x, y});
  };
  auto column = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) p.push_back({x, y});
  };
  switch (segment) {
    case kTop:
      row(kSegTop, 1, 5);
      break;
    case kBottom:
      row(kSegBottom, 1, 5);
      break;
    case kMiddleLeft:
      row(kSegMiddle, 1, 2);
      break;
    case kMiddleRight:
      row(kSegMiddle, 4, 5);
      break;
    case kUpperLeft:
      column(0, kSegTop + 1, kSegMiddle - 1);
      break;
    case kUpperRight:
      column(6, kSegTop + 1, kSegMiddle - 1);
      break;
    case kLowerLeft:
      column(0, kSegMiddle + 1, kSegBottom - 1);
      break;
    case kLowerRight:
      column(6, kSegMiddle + 1, kSegBottom - 1);
      break;
    case kUpperCentre:
      column(3, kSegTop + 1, kSegMiddle - 1);
      break;
    case kLowerCentre:
      column(3, kSegMiddle + 1, kSegBottom - 1);
      break;
    case kDiagUpLeft:
      p = {{1, 3}, {1, 4}, {2, 5}, {2, 6}};
      break;
    case kDiagUpRight:
      p = {{5, 3}, {5, 4}, {4, 5}, {4, 6}};
      break;
    case kDiagDownLeft:
      p = {{2, 8}, {2, 9}, {1, 10}, {1, 11}};
      break;
    case kDiagDownRight:
      p = {{4, 8}, {4, 9}, {5, 10}, {5, 11}};
      break;
    default:
      break;
  }
  return p;
}

constexpr uint16_t kFrame = kTop | kUpperLeft | kUpperRight | kLowerLeft | kLowerRight | kBottom;
constexpr uint16_t kMiddle = kMiddleLeft | kMiddleRight;

constexpr std::array<uint16_t, 26> kLetterSegments = {
    kTop | kUpperLeft | kUpperRight | kMiddle | kLowerLeft | kLowerRight,                     // A
    kTop | kUpperRight | kLowerRight | kBottom | kUpperCentre | kLowerCentre | kMiddleRight,  // B
    kTop | kUpperLeft | kLowerLeft | kBottom,                                                 // C
    kTop | kUpperRight | kLowerRight | kBottom | kUpperCentre | kLowerCentre,                 // D
    kTop | kUpperLeft | kMiddle | kLowerLeft | kBottom,                                       // E
    kTop | kUpperLeft | kMiddleLeft | kLowerLeft,                                             // F
    kTop | kUpperLeft | kLowerLeft | kBottom | kLowerRight | kMiddleRight,                    // G
    kUpperLeft | kUpperRight | kMiddle | kLowerLeft | kLowerRight,                            // H
    kTop | kBottom | kUpperCentre | kLowerCentre,                                             // I
    kUpperRight | kLowerRight | kBottom | kLowerLeft,                                         // J
    kUpperLeft | kLowerLeft | kMiddleLeft | kDiagUpRight | kDiagDownRight,                    // K
    kUpperLeft | kLowerLeft | kBottom,                                                        // L
    kUpperLeft | kUpperRight | kLowerLeft | kLowerRight | kDiagUpLeft | kDiagUpRight,         // M
    kUpperLeft | kUpperRight | kLowerLeft | kLowerRight | kDiagUpLeft | kDiagDownRight,       // N
    kFrame,                                                                                   // O
    kTop | kUpperLeft | kUpperRight | kMiddle | kLowerLeft,                                   // P
    kFrame | kDiagDownRight,                                                                  // Q
    kTop | kUpperLeft | kUpperRight | kMiddle | kLowerLeft | kDiagDownRight,                  // R
    kTop | kUpperLeft | kMiddleLeft | kDiagDownRight |
        kBottom,                         // S, unlike 5: a stroke slants down
    kTop | kUpperCentre | kLowerCentre,  // T
    kUpperLeft | kUpperRight | kLowerLeft | kLowerRight | kBottom,                         // U
    kUpperLeft | kLowerLeft | kDiagDownLeft | kDiagUpRight,                                // V
    kUpperLeft | kUpperRight | kLowerLeft | kLowerRight | kDiagDownLeft | kDiagDownRight,  // W
    kDiagUpLeft | kDiagUpRight | kDiagDownLeft | kDiagDownRight,                           // X
    kDiagUpLeft | kDiagUpRight | kLowerCentre,                                             // Y
    kTop | kDiagUpRight | kDiagDownLeft | kBottom,                                         // Z
};

constexpr std::array<uint16_t, 10> kDigitSegments = {
    kFrame | kDiagUpRight | kDiagDownLeft,                              // 0
    kUpperRight | kLowerRight | kDiagUpRight,                           // 1
    kTop | kUpperRight | kMiddle | kLowerLeft | kBottom,                // 2
    kTop | kUpperRight | kMiddleRight | kLowerRight | kBottom,          // 3
    kUpperLeft | kUpperRight | kMiddle | kLowerRight,                   // 4
    kTop | kUpperLeft | kMiddle | kLowerRight | kBottom,                // 5
    kTop | kUpperLeft | kMiddle | kLowerLeft | kLowerRight | kBottom,   // 6
    kTop | kUpperRight | kLowerRight,                                   // 7
    kFrame | kMiddle,                                                   // 8
    kTop | kUpperLeft | kUpperRight | kMiddle | kLowerRight | kBottom,  // 9
};

}  // namespace

std::optional<Glyph> SegmentGlyph(char ch) {
  uint16_t segments = 0;
  if (ch >= 'A' && ch <= 'Z')
    segments = kLetterSegments[static_cast<size_t>(ch - 'A')];
  else if (ch >= 'a' && ch <= 'z')
    segments = kLetterSegments[static_cast<size_t>(ch - 'a')];
  else if (ch >= '0' && ch <= '9')
    segments = kDigitSegments[static_cast<size_t>(ch - '0')];
  else
    return std::nullopt;
  Glyph glyph{};
  for (int bit = 0; bit < 14; ++bit) {
    if (!(segments & (1u << bit))) continue;
    for (const Pixel& p : SegmentPixels(static_cast<uint16_t>(1u << bit))) {
      glyph[static_cast<size_t>(p.y)] |= static_cast<uint8_t>(0x80 >> p.x);
    }
  }
  return glyph;
}

std::optional<Glyph> RuneGlyph(char letter) {
  int index = -1;
  if (letter >= 'A' && letter <= 'Z') index = letter - 'A';
  if (letter >= 'a' && letter <= 'z') index = letter - 'a';
  if (index < 0) return std::nullopt;
  Glyph glyph{};
  const Drawing& drawing = kRunes[static_cast<size_t>(index)];
  for (int r = 0; r < kRows; ++r) {
    for (size_t x = 0; x < drawing[static_cast<size_t>(r)].size() && x < 7; ++x) {
      if (drawing[static_cast<size_t>(r)][x] == '#') {
        glyph[static_cast<size_t>(r + 2)] |= static_cast<uint8_t>(0x80 >> x);
      }
    }
  }
  return glyph;
}

Glyph DrawnGlyph(std::initializer_list<std::string_view> rows, int top) {
  Glyph glyph{};
  int y = top;
  for (std::string_view row : rows) {
    for (size_t x = 0; x < row.size() && x < kGlyphWidth; ++x) {
      if (row[x] == '#' && y >= 0 && y < kGlyphHeight)
        glyph[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
    }
    ++y;
  }
  return glyph;
}

}  // namespace qbx
