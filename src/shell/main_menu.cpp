// The main menu: the star field behind the seven entries, the pulsing bar, Up, Down and Enter.
#include "effects/palette_effects.h"
#include "effects/star_field.h"
#include "screen/regions.h"
#include "screen/screen.h"
#include "shell/menu_entries.h"
#include "shell/resource_file.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"

namespace {
constexpr uint8_t kMenuTextColour = 215;
constexpr uint16_t kBarX = 232;
constexpr uint8_t kBarWidth = 176;  // 177 columns, x = 232 to 408
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50;
constexpr uint8_t kEnter = 13;

uint16_t BarY(unsigned entry) {
  return static_cast<uint16_t>(16 * (entry + 11));
}

void DrawMenuScreen() {
  MenuSelection = 1;
  ClearScreen();
  LoadScreenPalette(kMenuPaletteOffset);
  StarRamp(StarHue::kCyan);
  LoadScreenPicture(kMenuPictureOffset);
  SelectBank(1);
  DrawText(kMenuTitleColumn, kMenuTitleRow, kMenuTitle, kMenuTextColour);
  uint8_t row = 12;
  for (const MenuEntry& entry : MenuEntries())
    DrawText(entry.column, row++, entry.text, kMenuTextColour);
  HighlightBar(kBarX, BarY(1), kBarWidth);
  GlowStep = 1;
  GlowLevel = 15;
}

// Moves the bar by one entry; nothing is drawn at either end of the list.
void MoveSelection(int delta) {
  const int wanted = MenuSelection + delta;
  if (wanted < 1 || wanted > kMenuEntryCount) return;
  const unsigned old = MenuSelection;
  MenuSelection = static_cast<uint8_t>(wanted);
  HighlightBar(kBarX, BarY(MenuSelection), kBarWidth);
  UnhighlightBar(kBarX, BarY(old), kBarWidth);
}

void ChooseEntry() {
  do {
    NextFrameKey(KeyScan, KeyChar);
    if (KeyScan == kScanDown)
      MoveSelection(+1);
    else if (KeyScan == kScanUp)
      MoveSelection(-1);
    PulseGlow();
  } while (KeyChar != kEnter);
}
}  // namespace

void RunMainMenu() {
  QuitRequested = false;
  while (!QuitRequested) {
    DrawMenuScreen();
    ChooseEntry();
    MenuEntries()[MenuSelection - 1].run();
  }
}
