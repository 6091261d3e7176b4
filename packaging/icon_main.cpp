// qbx-icon: draws the program's icon (the menu picture's quill on its night sky) as a square
// PNG with rounded, transparent corners. Used at build time for the hicolor icon sizes.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/builder/default_content.h"

namespace {

// How much of pixel (x, y) lies inside a square of size pixels with corners of radius r,
// sampled 4 x 4.
double Coverage(int x, int y, int size, double r) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
      const double cx = std::clamp(px, r, size - r), cy = std::clamp(py, r, size - r);
      if (std::hypot(px - cx, py - cy) <= r) ++inside;
    }
  }
  return inside / 16.0;
}

bool WriteRgba(const std::string& path, int size, const std::vector<png_byte>& rgba) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
      png_write_row(png, rgba.data() + static_cast<size_t>(y) * size * 4);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fputs("usage: qbx-icon SIZE OUT.png   (SIZE 16-1024)\n", stderr);
    return 2;
  }
  const qbx::RgbImage image = qbx::QuillIcon(size);
  std::vector<png_byte> rgba(static_cast<size_t>(size) * size * 4);
  const double radius = size * 0.18;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const size_t at = static_cast<size_t>(y) * size + x;
      for (int c = 0; c < 3; ++c) rgba[at * 4 + c] = image.rgb[at * 3 + c];
      rgba[at * 4 + 3] = static_cast<png_byte>(std::lround(255 * Coverage(x, y, size, radius)));
    }
  }
  if (!WriteRgba(argv[2], size, rgba)) {
    std::fprintf(stderr, "qbx-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
