// "Read a letter": the chosen file's key strokes replayed one event every five frames.
#include <string>

#include "effects/star_field.h"
#include "letters/file_browser.h"
#include "letters/letter_keys.h"
#include "letters/letter_screen.h"
#include "letters/letters.h"
#include "platform/pc.h"
#include "screen/regions.h"
#include "screen/screen.h"

namespace letters {

namespace {
constexpr int kFramesPerEvent = 5;
constexpr std::string_view kEndMessage = "End of letter. Pls press space.";
}  // namespace

void ReadLetter() {
  const std::string path = BrowseFiles("*");
  if (path == kEscapePressed) return;
  // A file that cannot be opened replays as an empty letter.
  const pc::FileHandle file = pc::DosOpen(path, pc::OpenMode::kRead);

  ShowLetterScreen(effects::StarHue::kAmber, true, 36, "+ Read +");
  PenState pen;
  StartLetterPage(pen);
  uint8_t rotation = 0;
  if (file != pc::kNoFile) {
    while (!pc::DosAtEnd(file) && !screen::EscapeHeld()) {
      uint8_t pair[2] = {0, 0};
      // A lone last byte of an odd-length file is no event and is dropped.
      if (pc::DosRead(file, pair, sizeof pair) != static_cast<int32_t>(sizeof pair)) break;
      ReplayKeyEvent(pen, pair[0], pair[1]);  // only the end of the file or Esc held ends it
      for (int frame = 0; frame < kFramesPerEvent; ++frame) {
        effects::StarFieldStep();
        screen::WaitRetrace();
        RotationStep(rotation);
      }
    }
  }

  // Takes the Esc that stopped the replay out of the keyboard buffer.
  uint8_t scan = 0;
  uint8_t character = 0;
  screen::PollKey(scan, character);
  pc::DosClose(file);
  effects::EraseStars();
  screen::DrawText(24, 7, kEndMessage, 210);
  do {
    screen::PollKey(scan, character);
  } while (character != ' ');
}

}  // namespace letters
