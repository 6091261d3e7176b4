#include "assets/builder/glyph_art.h"

#include <array>
#include <string_view>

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

}  // namespace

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

}  // namespace qbx
