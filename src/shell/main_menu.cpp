// The main menu: the star field behind the seven entries, the pulsing bar, Up, Down and Enter.
#include "effects/palette_effects.h"
#include "effects/star_field.h"
#include "screen/regions.h"
#include "screen/screen.h"
#include "shell/menu_entries.h"
#include "shell/resource_file.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"

namespace shell {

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
  screen::ClearScreen();
  LoadScreenPalette(kMenuPaletteOffset);
  effects::StarRamp(effects::StarHue::kCyan);
  LoadScreenPicture(kMenuPictureOffset);
  screen::SelectBank(1);
  screen::DrawText(kMenuTitleColumn, kMenuTitleRow, kMenuTitle, kMenuTextColour);
  uint8_t row = 12;
  for (const MenuEntry& entry : MenuEntries())
    screen::DrawText(entry.column, row++, entry.text, kMenuTextColour);
  screen::HighlightBar(kBarX, BarY(1), kBarWidth);
  effects::GlowStep = 1;
  effects::GlowLevel = 15;
}

// Moves the bar by one entry; nothing is drawn at either end of the list.
void MoveSelection(int delta) {
  const int wanted = MenuSelection + delta;
  if (wanted < 1 || wanted > kMenuEntryCount) return;
  const unsigned old = MenuSelection;
  MenuSelection = static_cast<uint8_t>(wanted);
  screen::HighlightBar(kBarX, BarY(MenuSelection), kBarWidth);
  screen::UnhighlightBar(kBarX, BarY(old), kBarWidth);
}

void ChooseEntry() {
  do {
    effects::NextFrameKey(KeyScan, KeyChar);
    if (KeyScan == kScanDown)
      MoveSelection(+1);
    else if (KeyScan == kScanUp)
      MoveSelection(-1);
    effects::PulseGlow();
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

}  // namespace shell
