// The tool's runs, the letters and the picture readers of the letter tool's tests.
#include "tests/host_tools/letter_tool_run.h"

#include <gif_lib.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// Gives the tests their three kinds of help: starting the built tool, composing letters, and
// turning its PNG and GIF output into plain RGB pixels. The letter builder appends to one byte
// vector and returns itself, so calls chain in typing order. The readers report failure by an
// empty picture or a false ok instead of throwing, so a test has to check the size or the flag
// before it compares pixels. A scaled picture goes through Unscaled first, which makes it
// comparable with one at single size.
ToolRun RunLetterTool(const fs::path& folder, const std::string& arguments) {
  return RunBuiltTool("quillbox-letter", folder, arguments);
}

LetterKeys& LetterKeys::Key(uint8_t scan, uint8_t character) {
  bytes.push_back(scan);
  bytes.push_back(character);
  return *this;
}

LetterKeys& LetterKeys::Codes(const std::vector<uint8_t>& codes) {
  for (uint8_t c : codes) Key(0x1E, c);
  return *this;
}

// ASCII's printable characters have the same codes in code page 437, so the bytes pass through
// unchanged.
LetterKeys& LetterKeys::Text(const std::string& ascii) {
  return Codes(std::vector<uint8_t>(ascii.begin(), ascii.end()));
}

LetterKeys& LetterKeys::Repeat(uint8_t scan, int times) {
  for (int i = 0; i < times; ++i) Key(scan);
  return *this;
}

namespace {
// libpng reports errors by longjmp: this frame holds nothing that needs unwinding.
png_bytepp ReadRows(png_structp png, png_infop info, std::FILE* file) {
  if (setjmp(png_jmpbuf(png))) return nullptr;
  png_init_io(png, file);
  // Expanding the palette and dropping alpha leave three bytes a pixel, which ReadPng counts on
  // when it steps by 3 * x.
  png_read_png(png, info, PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_EXPAND, nullptr);
  return png_get_rows(png, info);
}
}  // namespace

Rgb ReadPng(const fs::path& file) {
  Rgb picture;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return picture;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_bytepp rows = png && info ? ReadRows(png, info, f) : nullptr;
  if (rows) {
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        picture.pixels[static_cast<size_t>(y) * picture.width + x] = static_cast<uint32_t>(
            rows[y][3 * x] << 16 | rows[y][3 * x + 1] << 8 | rows[y][3 * x + 2]);
  }
  // The rows belong to the libpng structures, so these go only after the pixels are copied.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return picture;
}

namespace {
// The repeat count of the Netscape application block before the first image, or -1.
int NetscapeRepeats(const GifFileType* gif) {
  if (gif->ImageCount == 0) return -1;
  const SavedImage& first = gif->SavedImages[0];
  // The name block and its data block are neighbours, so blocks are looked at in pairs; data bytes
  // 1, 2, 0 give a count of 2, low byte first.
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& app = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
        std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1)
      return data.Bytes[1] | data.Bytes[2] << 8;
  }
  return -1;
}
}  // namespace

uint64_t PlayedGif::totalDelay() const {
  uint64_t total = 0;
  for (int d : delays) total += static_cast<uint64_t>(d);
  return total;
}

// Draws each image over the ones before it and leaves them standing: disposal modes are not
// applied, so the result fits animations whose frames stay in place.
PlayedGif PlayGif(const fs::path& file) {
  PlayedGif played;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (!gif) return played;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return played;
  }
  played.repeats = NetscapeRepeats(gif);
  Rgb& canvas = played.last;
  canvas.width = gif->SWidth;
  canvas.height = gif->SHeight;
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
  bool inside = true;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    // An image without a graphics control block keeps this value, which no pixel index equals, and
    // a delay of 0.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    played.delays.push_back(control.DelayTime);
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* colours = d.ColorMap ? d.ColorMap : gif->SColorMap;
    // An image that reaches beyond the canvas or has no colours ends the playing before any of its
    // pixels is written, and leaves ok false.
    inside =
        inside && colours && d.Left + d.Width <= canvas.width && d.Top + d.Height <= canvas.height;
    if (!inside) break;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int v = image.RasterBits[y * d.Width + x];
        if (v == control.TransparentColor || v >= colours->ColorCount) continue;
        const GifColorType c = colours->Colors[v];
        canvas.pixels[static_cast<size_t>(d.Top + y) * canvas.width + d.Left + x] =
            static_cast<uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue);
      }
    }
  }
  played.ok = inside && gif->ImageCount > 0;
  DGifCloseFile(gif, &error);
  return played;
}

// Compares each block with its top left pixel and returns an empty picture when a block is mixed
// or the size is no multiple of scale. At scale 2, pixel (3, 1) comes from columns 6 and 7 of rows
// 2 and 3.
Rgb Unscaled(const Rgb& picture, int scale) {
  Rgb out;
  if (picture.width % scale != 0 || picture.height % scale != 0) return out;
  out.width = picture.width / scale;
  out.height = picture.height / scale;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const uint32_t c = picture.pixels[static_cast<size_t>(y * scale) * picture.width + x * scale];
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          if (picture.pixels[static_cast<size_t>(y * scale + dy) * picture.width + x * scale +
                             dx] != c)
            return Rgb{};
      out.pixels[static_cast<size_t>(y) * out.width + x] = c;
    }
  }
  return out;
}
