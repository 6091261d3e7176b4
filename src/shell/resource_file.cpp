// The loaders of the resource data file.
//
// A read that fails delivers nothing, and the byte it should have delivered keeps its previous
// value: a missing file gives blank glyphs and an untouched palette and picture, never a stop.
#include "shell/resource_file.h"

#include <cstring>

#include "platform/pc.h"
#include "screen/dac.h"
#include "screen/screen.h"
#include "shell/shared_resources.h"

namespace shell {

namespace {
constexpr const char* kResourceFileName = "Datafile.qbx";
pc::FileHandle ResourceFile = pc::kNoFile;

// Seeks to offset and reads up to count bytes into target; returns how many arrived. Bytes past
// that are left alone.
uint32_t ReadBlock(uint32_t offset, uint8_t* target, uint32_t count) {
  if (!pc::DosSeek(ResourceFile, offset)) return 0;
  uint32_t done = 0;
  while (done < count) {
    const int32_t got = pc::DosRead(ResourceFile, target + done, count - done);
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}
}  // namespace

std::string ResourceFileProblem() {
  const std::string file = std::string(kResourceFileName);
  const std::string folder = pc::DosDriveFolder();
  const pc::FileHandle handle = pc::DosOpen(kResourceFileName, pc::OpenMode::kRead);
  if (handle == pc::kNoFile) {
    pc::FindData found;
    if (pc::DosFindFirst(kResourceFileName, 0x16, found) == 0)
      return file + " in " + folder + " cannot be read: fonts and pictures will be blank";
    return file + " is not in " + folder + ": fonts and pictures will be blank";
  }
  const int32_t size = pc::DosFileSize(handle);
  pc::DosClose(handle);
  if (size >= 0 && static_cast<uint32_t>(size) >= kResourceFileBytes) return "";
  return file + " in " + folder + " is damaged (" + std::to_string(size < 0 ? 0 : size) + " of " +
         std::to_string(kResourceFileBytes) + " bytes): fonts and pictures will be wrong";
}

void OpenResourceFile() {
  CloseResourceFile();
  ResourceFile = pc::DosOpen(kResourceFileName, pc::OpenMode::kRead);
}

void CloseResourceFile() {
  pc::DosClose(ResourceFile);
  ResourceFile = pc::kNoFile;
}

void LoadFont(uint8_t index) {
  ReadBlock(kFontBytes * index, screen::ActiveFont, kFontBytes);
}

void LoadScreenPalette(uint32_t offset) {
  uint8_t block[kPaletteBytesRead];
  const uint32_t got = ReadBlock(offset, block, kPaletteBytesRead);
  screen::SetDacWriteIndex(0);
  for (uint32_t k = 0; k < got; ++k) screen::WriteDac(block[k]);
}

void LoadScreenPicture(uint32_t offset) {
  if (PictureBuffer != nullptr) ReadBlock(offset, PictureBuffer, kPictureBytes);
  screen::SelectBank(0);
  if (PictureBuffer != nullptr) std::memcpy(screen::BankWindow(), PictureBuffer, kPictureBytes);
}

void ShowLetterBackground() {
  screen::ClearScreen();
  LoadScreenPalette(kLetterPaletteOffset);
  LoadScreenPicture(kLetterPictureOffset);
}

}  // namespace shell
