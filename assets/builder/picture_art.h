// A small painter for the builder's own pictures: soft-edged shapes, gradients and large
// anti-aliased text on a true-colour canvas, which the picture quantiser then reduces.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "assets/builder/picture.h"

namespace qbx {

struct Colour {
  double r = 0, g = 0, b = 0;  // 0-255
};

Colour Blend(const Colour& a, const Colour& b, double t);  // t = 0 gives a, 1 gives b

// The area [x0, x1) x [y0, y1) a paint operation looks at.
struct PaintBox {
  double x0, y0, x1, y1;
};
constexpr PaintBox kWholeCanvas{-1e9, -1e9, 1e9, 1e9};

class Painter {
 public:
  Painter(int width, int height);

  // Paints every pixel with `shade(x, y)`.
  void Fill(const std::function<Colour(double x, double y)>& shade);
  // Covers the area where `inside(x, y)` holds, sampled 4 x 4 per pixel for soft edges, with
  // `shade(x, y)` at strength `alpha`.
  // Only pixels inside `box` are looked at.
  void Cover(const std::function<bool(double x, double y)>& inside,
             const std::function<Colour(double x, double y)>& shade, double alpha = 1.0,
             PaintBox box = kWholeCanvas);
  // A stroke of `width` pixels along a segment.
  void Line(double x0, double y0, double x1, double y1, double width, const Colour& colour,
            double alpha = 1.0);
  // Text in a scalable face, `pixel_height` high, its baseline at `baseline`, starting at `left`;
  // returns the advance. `shade` colours each covered pixel. Throws PictureError if the face
  // cannot be read.
  double Text(const std::filesystem::path& face, const std::string& text, double pixel_height,
              double left, double baseline, const std::function<Colour(double x, double y)>& shade,
              double alpha = 1.0);
  double TextWidth(const std::filesystem::path& face, const std::string& text, double pixel_height);

  RgbImage Image() const;

 private:
  void Mix(int x, int y, const Colour& colour, double amount);
  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

}  // namespace qbx
