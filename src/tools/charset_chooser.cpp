// "Change Charset": the twenty fonts of the data file in two columns; Enter loads the chosen one.
#include <array>
#include <string_view>

#include "effects/palette_effects.h"
#include "effects/star_field.h"
#include "screen/regions.h"
#include "screen/screen.h"
#include "shell/resource_file.h"
#include "tools/charset_chooser.h"
#include "tools/tools.h"

namespace tools {

namespace {

struct FontName {
  std::string_view name;
  uint8_t column;
  uint8_t row;
};

// In data-file order: selection n is font n - 1.
constexpr std::array<FontName, 20> kFonts = {{
    {"Amb", 19, 10},    {"Antique", 17, 11},  {"Blocky", 17, 12},   {"Bloody", 17, 13},
    {"Brush", 18, 14},  {"Chunky", 17, 15},   {"Computer", 16, 16}, {"F0", 19, 17},
    {"Future", 17, 18}, {"Highseas", 16, 19}, {"King", 58, 10},     {"Kool", 58, 11},
    {"LCD", 59, 12},    {"Legend", 57, 13},   {"OCR", 59, 14},      {"OldEng", 57, 15},
    {"Pooter", 57, 16}, {"Runes", 57, 17},    {"Techtype", 56, 18}, {"XTC", 59, 19},
}};

constexpr uint8_t kBarWidth = 96;
constexpr int kPerColumn = 10;

uint16_t BarX(int selection) {
  return selection <= kPerColumn ? 112 : 432;
}
uint16_t BarY(int selection) {
  return static_cast<uint16_t>(selection <= kPerColumn ? 16 * (selection + 9)
                                                       : 16 * (selection - 1));
}

}  // namespace

int NextCharsetSelection(int selection, uint8_t scan) {
  const bool left = selection <= kPerColumn;
  switch (scan) {
    case 80:
      return selection < 20 ? selection + 1 : selection;
    case 72:
      return selection > 1 ? selection - 1 : selection;
    case 75:
      return left ? selection : selection - kPerColumn;
    case 77:
      return left ? selection + kPerColumn : selection;
    default:
      return selection;
  }
}

std::string_view CharsetName(int selection) {
  if (selection < 1 || selection > static_cast<int>(kFonts.size())) return {};
  return kFonts[static_cast<size_t>(selection - 1)].name;
}

void ChooseCharset() {
  screen::ClearBelowHeader();
  effects::StarFieldStep();
  int selection = 1;
  screen::DrawText(31, 7, "* Change charset *", 210);
  for (const FontName& font : kFonts) screen::DrawText(font.column, font.row, font.name, 209);
  screen::HighlightBar(BarX(selection), BarY(selection), kBarWidth);
  for (;;) {
    uint8_t scan = 0;
    uint8_t character = 0;
    effects::NextFrameKey(scan, character);
    const int next = NextCharsetSelection(selection, scan);
    if (next != selection) {
      screen::UnhighlightBar(BarX(selection), BarY(selection), kBarWidth);
      screen::HighlightBar(BarX(next), BarY(next), kBarWidth);
      selection = next;
    }
    effects::PulseGlow();
    if (character == 13) break;
  }
  shell::LoadFont(static_cast<uint8_t>(selection - 1));
}

}  // namespace tools
