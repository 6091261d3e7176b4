// "Append to a letter": new key strokes recorded over the chosen letter's closing Esc.
#include <string>

#include "letters/file_browser.h"
#include "letters/letter_screen.h"
#include "letters/letters.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace letters {

namespace {

constexpr std::string_view kCannotWrite = "Cannot write to that file! Pls press space.";

// Where the first new key goes: over the last whole key pair, which in a letter is its Esc. The
// position stays on a pair boundary, so an odd-length file's lone last byte is overwritten by the
// second new key; a file shorter than one pair is written from its start.
uint32_t AppendPosition(int32_t size) {
  const int32_t pairs = size / 2;
  return pairs > 0 ? static_cast<uint32_t>((pairs - 1) * 2) : 0;
}

}  // namespace

void AppendLetter() {
  const std::string path = BrowseFiles("*");
  if (path == kEscapePressed) return;
  pc::FileHandle file = pc::DosOpen(path, pc::OpenMode::kReadWrite);
  if (file != pc::kNoFile && !pc::DosSeek(file, AppendPosition(pc::DosFileSize(file)))) {
    pc::DosClose(file);
    file = pc::kNoFile;
  }

  ShowLetterScreen(effects::StarHue::kMagenta, true, 35, "+ Append +");
  if (file == pc::kNoFile) {
    screen::DrawText(20, 20, kCannotWrite, 209);
    WaitForSpace();
    return;
  }
  RecordLetter(file);
  pc::DosClose(file);
}

}  // namespace letters
