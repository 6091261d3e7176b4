// The parts the composer, the player and the appender have in common.
#include "letters/letter_screen.h"

#include "effects/star_field.h"
#include "letters/letter_keys.h"
#include "screen/regions.h"
#include "screen/screen.h"
#include "shell/resource_file.h"

namespace letters {

namespace {
constexpr uint8_t kTitleColour = 210;
constexpr uint8_t kMessageColour = 209;
constexpr uint8_t kRotationPeriod = 5;
constexpr std::string_view kDiskFull = "Disk full! Keys are not being saved.";
}  // namespace

void ShowLetterScreen(effects::StarHue hue, bool clearBelowHeader, uint8_t titleColumn,
                      std::string_view title) {
  shell::ShowLetterBackground();
  effects::StarRamp(hue);
  if (clearBelowHeader) screen::ClearBelowHeader();
  screen::SelectBank(1);
  screen::DrawText(titleColumn, 7, title, kTitleColour);
}

void RotationStep(uint8_t& counter) {
  if (counter == kRotationPeriod - 1) {
    effects::RotatePalette();
    counter = 0;
  } else {
    ++counter;
  }
}

void RecordLetter(pc::FileHandle file) {
  PenState pen;
  StartLetterPage(pen);
  uint8_t rotation = 0;
  bool saving = file != pc::kNoFile;
  for (;;) {
    uint8_t scan = 0;
    uint8_t character = 0;
    screen::PollKey(scan, character);
    const bool key = scan != 0;
    if (key && saving) {
      // Raw key first, effect second: the file holds what was pressed.
      const uint8_t pair[2] = {scan, character};
      if (pc::DosWrite(file, pair, sizeof pair) != static_cast<int32_t>(sizeof pair)) {
        saving = false;
        screen::DrawText(1, 8, kDiskFull, kMessageColour);
      }
    }
    const bool escape = ApplyKeyEvent(pen, scan, character, key);
    // A key that leaves column 80 is wrapped before the next key acts even when keys arrive on
    // consecutive frames, exactly as the replay wraps it; otherwise fast typing would give a
    // page the replay cannot rebuild.
    if (key && !escape) ApplyKeyEvent(pen, 0, 0, false);
    RotationStep(rotation);
    effects::StarFieldStep();
    screen::WaitRetrace();
    if (escape) return;
  }
}

void WaitForSpace() {
  for (;;) {
    uint8_t scan = 0;
    uint8_t character = 0;
    effects::NextFrameKey(scan, character);
    if (character == ' ') return;
  }
}

}  // namespace letters
