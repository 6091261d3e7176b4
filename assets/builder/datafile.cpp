#include "assets/builder/datafile.h"

#include <algorithm>

namespace qbx {

const std::array<const char*, kFontSlots> kFontNames = {
    "Amb", "Antique", "Blocky",   "Bloody", "Brush",    "Chunky", "Computer",
    "F0",  "Future",  "Highseas", "King",   "Kool",     "LCD",    "Legend",
    "OCR", "OldEng",  "Pooter",   "Runes",  "Techtype", "XTC"};

namespace {

void PutPalette(std::vector<uint8_t>& out, uint32_t at, const Picture& picture) {
  for (size_t i = 0; i < kPictureColours; ++i) {
    const Rgb6& c = i == 0 ? Rgb6{} : picture.palette[i];
    out[at + 3 * i] = c.r & 63;
    out[at + 3 * i + 1] = c.g & 63;
    out[at + 3 * i + 2] = c.b & 63;
  }
}

Picture GetPicture(const std::vector<uint8_t>& in, uint32_t palette_at, uint32_t pixels_at) {
  Picture picture;
  for (size_t i = 0; i < kPictureColours; ++i) {
    picture.palette[i] = {in[palette_at + 3 * i], in[palette_at + 3 * i + 1],
                          in[palette_at + 3 * i + 2]};
  }
  std::copy_n(in.begin() + pixels_at, kPicturePixels, picture.pixels.begin());
  return picture;
}

}  // namespace

std::vector<uint8_t> EncodeDatafile(const Datafile& file) {
  std::vector<uint8_t> out(kDatafileBytes, 0);
  for (int i = 0; i < kFontSlots; ++i) {
    const auto bytes = file.fonts[static_cast<size_t>(i)].Bytes();
    std::copy(bytes.begin(), bytes.end(), out.begin() + kFontOffset(i));
  }
  PutPalette(out, kMenuPaletteAt, file.menu);
  std::copy(file.menu.pixels.begin(), file.menu.pixels.end(), out.begin() + kMenuPictureAt);
  PutPalette(out, kLetterPaletteAt, file.letter);
  std::copy(file.letter.pixels.begin(), file.letter.pixels.end(), out.begin() + kLetterPictureAt);
  return out;
}

Datafile DecodeDatafile(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> in(kDatafileBytes, 0);
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), kDatafileBytes), in.begin());
  Datafile file;
  for (int i = 0; i < kFontSlots; ++i) {
    file.fonts[static_cast<size_t>(i)] = Font::FromBytes(in.data() + kFontOffset(i));
  }
  file.menu = GetPicture(in, kMenuPaletteAt, kMenuPictureAt);
  file.letter = GetPicture(in, kLetterPaletteAt, kLetterPictureAt);
  return file;
}

}  // namespace qbx
