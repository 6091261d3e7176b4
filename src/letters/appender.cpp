// "Append to a letter": new key strokes recorded after the chosen letter's old ones, over its
// closing Esc.
#include <cstdint>
#include <string>

#include "letters/file_browser.h"
#include "letters/letter_screen.h"
#include "letters/letters.h"
#include "letters/program_files.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace letters {

namespace {

constexpr std::string_view kCannotWrite = "Cannot write to that file! Pls press space.";
constexpr uint8_t kEscScan = 0x01;
constexpr uint8_t kEscCharacter = 0x1B;

// Where the first new key goes: over the last pair when it is the Esc that closed the letter,
// otherwise after it, so that a letter cut off before its Esc keeps its last key. A lone last
// byte is no key and is cut off first.
bool SeekAppendPosition(pc::FileHandle file) {
  int32_t size = pc::DosFileSize(file);
  // A size at the limit may stand for a larger file, which would be cut short.
  if (size < 0 || size == INT32_MAX) return false;
  if (size % 2 != 0) {
    --size;
    if (!pc::DosSeek(file, static_cast<uint32_t>(size)) || pc::DosWrite(file, nullptr, 0) != 0)
      return false;
  }
  auto position = static_cast<uint32_t>(size);
  uint8_t last[2] = {0, 0};
  if (size >= 2 && pc::DosSeek(file, position - 2) &&
      pc::DosRead(file, last, sizeof last) == static_cast<int32_t>(sizeof last) &&
      last[0] == kEscScan && last[1] == kEscCharacter)
    position -= 2;
  return pc::DosSeek(file, position);
}

// The chosen letter open for appending, or kNoFile when it must not or cannot be written.
pc::FileHandle OpenForAppending(const std::string& path) {
  pc::FileHandle file = pc::DosOpen(path, pc::OpenMode::kReadWrite);
  if (file != pc::kNoFile && (IsPlayingSong(file) || !SeekAppendPosition(file))) {
    pc::DosClose(file);
    file = pc::kNoFile;
  }
  return file;
}

}  // namespace

void AppendLetter() {
  const std::string path = BrowseFiles("*");
  if (path == kEscapePressed) return;
  const pc::FileHandle file = OpenForAppending(path);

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
