#include "assets/builder/picture_art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace qbx {

Colour Blend(const Colour& a, const Colour& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Painter::Painter(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

void Painter::Mix(int x, int y, const Colour& colour, double amount) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || amount <= 0) return;
  Colour& p = pixels_[static_cast<size_t>(y) * width_ + x];
  p = Blend(p, colour, std::min(amount, 1.0));
}

void Painter::Fill(const std::function<Colour(double, double)>& shade) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = shade(x, y);
  }
}

void Painter::Cover(const std::function<bool(double, double)>& inside,
                    const std::function<Colour(double, double)>& shade, double alpha,
                    PaintBox box) {
  const int top = std::max(0, static_cast<int>(std::floor(box.y0)));
  const int bottom = std::min(height_, static_cast<int>(std::ceil(box.y1)));
  const int left = std::max(0, static_cast<int>(std::floor(box.x0)));
  const int right = std::min(width_, static_cast<int>(std::ceil(box.x1)));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      }
      if (hits) Mix(x, y, shade(x + 0.5, y + 0.5), alpha * hits / 16.0);
    }
  }
}

void Painter::Line(double x0, double y0, double x1, double y1, double width, const Colour& colour,
                   double alpha) {
  const double dx = x1 - x0, dy = y1 - y0, length2 = std::max(dx * dx + dy * dy, 1e-9);
  Cover(
      [=](double x, double y) {
        const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
        const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
        return ex * ex + ey * ey <= width * width / 4;
      },
      [&](double, double) { return colour; }, alpha,
      {std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width + 1,
       std::max(y0, y1) + width + 1});
}

namespace {

struct FaceHandle {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FaceHandle(const std::filesystem::path& path, double pixel_height) {
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
      if (library) FT_Done_FreeType(library);
      throw PictureError(path.string() + ": cannot read the face");
    }
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixel_height * 64), 72, 72);
  }
  ~FaceHandle() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
};

}  // namespace

double Painter::TextWidth(const std::filesystem::path& face, const std::string& text,
                          double pixel_height) {
  FaceHandle handle(face, pixel_height);
  double advance = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(handle.face, ch, FT_LOAD_NO_HINTING) == 0) {
      advance += handle.face->glyph->advance.x / 64.0;
    }
  }
  return advance;
}

double Painter::Text(const std::filesystem::path& face, const std::string& text,
                     double pixel_height, double left, double baseline,
                     const std::function<Colour(double, double)>& shade, double alpha) {
  FaceHandle handle(face, pixel_height);
  double pen = left;
  for (unsigned char ch : text) {
    if (FT_Load_Char(handle.face, ch, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
    const FT_GlyphSlot slot = handle.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int ox = static_cast<int>(std::lround(pen)) + slot->bitmap_left;
    const int oy = static_cast<int>(std::lround(baseline)) - slot->bitmap_top;
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        const double coverage = bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + x] / 255.0;
        const int px = ox + static_cast<int>(x), py = oy + static_cast<int>(y);
        Mix(px, py, shade(px, py), coverage * alpha);
      }
    }
    pen += slot->advance.x / 64.0;
  }
  return pen - left;
}

RgbImage Painter::Image() const {
  RgbImage image{width_, height_, {}};
  image.rgb.reserve(pixels_.size() * 3);
  auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (const Colour& c : pixels_)
    image.rgb.insert(image.rgb.end(), {byte(c.r), byte(c.g), byte(c.b)});
  return image;
}

}  // namespace qbx
