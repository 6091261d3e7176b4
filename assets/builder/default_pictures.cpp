#include <algorithm>
#include <cmath>
#include <numbers>

#include "assets/builder/default_content.h"
#include "assets/builder/picture_art.h"

namespace qbx {
namespace {

constexpr const char* kTitleFace = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
constexpr const char* kItalicFace = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";
constexpr double kPi = std::numbers::pi;

const Colour kGoldLight{255, 236, 160};
const Colour kGold{232, 176, 64};
const Colour kGoldDark{150, 86, 20};
const Colour kInk{20, 30, 90};

// The night sky the stars of the menu fly out of: deep blue at the top, violet at the edge.
Colour Sky(double x, double y) {
  const Colour top{6, 8, 36}, bottom{44, 18, 72};
  Colour c = Blend(top, bottom, y / 100.0);
  const double glow = std::exp(-std::pow((x - 350) / 260.0, 2)) * 0.35;
  return Blend(c, Colour{70, 50, 130}, glow * y / 100.0);
}

Colour GoldAt(double y, double top, double bottom) {
  const double t = (y - top) / (bottom - top);
  return t < 0.45 ? Blend(kGoldLight, kGold, t / 0.45) : Blend(kGold, kGoldDark, (t - 0.45) / 0.55);
}

// A feather: a curved shaft with its vane of barbs, from the nib at (x0, y0) up to (x1, y1);
// stroke widens every line (a picture drawn larger than the menu's).
void Quill(Painter& p, double x0, double y0, double x1, double y1, double bend, double width,
           double stroke = 1.0) {
  auto point = [&](double t, double& x, double& y) {
    const double mx = (x0 + x1) / 2 + bend, my = (y0 + y1) / 2 - bend / 2;
    x = (1 - t) * (1 - t) * x0 + 2 * (1 - t) * t * mx + t * t * x1;
    y = (1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * my + t * t * y1;
  };
  const Colour vane_in{245, 240, 230}, vane_out{150, 170, 215};
  for (int i = 0; i <= 90; ++i) {
    const double t = 0.18 + 0.82 * i / 90.0;
    double x, y, nx, ny;
    point(t, x, y);
    point(std::min(t + 0.01, 1.0), nx, ny);
    const double dx = nx - x, dy = ny - y, len = std::hypot(dx, dy) + 1e-9;
    const double ux = dx / len, uy = dy / len;
    const double w = width * std::pow(std::sin(kPi * (t - 0.18) / 0.82), 0.7) + 1;
    for (int side : {-1, 1}) {
      // Barbs sweep back towards the nib, the lower side a little shorter.
      const double reach = w * (side > 0 ? 1.0 : 0.75);
      const double bx = x + side * -uy * reach - ux * reach * 0.5;
      const double by = y + side * ux * reach - uy * reach * 0.5;
      p.Line(x, y, bx, by, 1.1 * stroke,
             Blend(vane_in, vane_out, (i % 7) / 10.0 + 0.2 * (side < 0)), 0.9);
    }
  }
  for (int i = 0; i < 60; ++i) {
    double ax, ay, bx, by;
    point(i / 60.0, ax, ay);
    point((i + 1) / 60.0, bx, by);
    p.Line(ax, ay, bx, by, (i < 11 ? 2.2 : 1.4) * stroke,
           i < 11 ? Colour{60, 40, 30} : Colour{255, 250, 235});
  }
}

// A spiral curl for the letterhead: turns of a widening spiral ending in a tangent stroke.
void Curl(Painter& p, double cx, double cy, double size, int direction, const Colour& colour) {
  double px = cx, py = cy;
  for (int i = 1; i <= 120; ++i) {
    const double a = i * 0.1;
    const double r = size * a / 12.0;
    const double x = cx + direction * r * std::cos(a), y = cy + r * std::sin(a);
    p.Line(px, py, x, y, 1.2 + 1.3 * i / 120.0, colour);
    px = x, py = y;
  }
}

}  // namespace

Picture DefaultMenuPicture() {
  Painter p(kPictureWidth, kPictureHeight);
  p.Fill(Sky);
  // A few fixed stars in the sky, faint, so the flying ones below seem to come from there.
  unsigned seed = 12345;
  for (int i = 0; i < 70; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double x = (seed >> 8) % 640;
    seed = seed * 1103515245u + 12345u;
    const double y = (seed >> 8) % 96;
    const double bright = 0.3 + ((seed >> 4) % 100) / 160.0;
    p.Cover([=](double sx, double sy) { return std::hypot(sx - x, sy - y) < 0.9; },
            [](double, double) {
              return Colour{230, 230, 255};
            },
            bright, {x - 2, y - 2, x + 3, y + 3});
  }
  // The title, large and shaded, with a dark shadow and a lit edge.
  const std::string title = "Quillbox";
  const double size = 78, baseline = 74;
  const double left = 330 - p.TextWidth(kTitleFace, title, size) / 2;
  p.Text(
      kTitleFace, title, size, left + 5, baseline + 5,
      [](double, double) {
        return Colour{0, 0, 10};
      },
      0.75);
  p.Text(kTitleFace, title, size, left - 1, baseline - 1, [](double, double) {
    return Colour{255, 250, 220};
  });
  p.Text(kTitleFace, title, size, left, baseline,
         [&](double, double y) { return GoldAt(y, baseline - 58, baseline + 16); });
  p.Text(kItalicFace, "letters that type themselves again", 13, left + 70, 94, [](double, double) {
    return Colour{190, 180, 235};
  });
  // The quill on the left, dipping into the title, and a sealed letter on the right.
  Quill(p, 40, 96, 118, 6, -26, 13);
  const double ex = 548, ey = 30, ew = 74, eh = 46;
  p.Cover([=](double x, double y) { return x >= ex && x < ex + ew && y >= ey && y < ey + eh; },
          [=](double, double y) {
            return Blend(Colour{250, 240, 215}, Colour{205, 185, 150}, (y - ey) / eh);
          });
  const Colour edge{120, 90, 60};
  p.Line(ex, ey, ex + ew / 2, ey + eh * 0.58, 1.5, edge);
  p.Line(ex + ew, ey, ex + ew / 2, ey + eh * 0.58, 1.5, edge);
  p.Line(ex, ey + eh, ex + ew * 0.4, ey + eh * 0.45, 1.0, edge, 0.6);
  p.Line(ex + ew, ey + eh, ex + ew * 0.6, ey + eh * 0.45, 1.0, edge, 0.6);
  const double sx = ex + ew / 2, sy = ey + eh * 0.58;
  p.Cover([=](double x, double y) { return std::hypot(x - sx, y - sy) < 7.5; },
          [=](double x, double y) {
            return Blend(Colour{230, 60, 50}, Colour{120, 10, 20}, (x - sx + y - sy + 10) / 20);
          },
          1.0, {sx - 9, sy - 9, sx + 9, sy + 9});
  return QuantisePicture(p.Image());
}

RgbImage QuillIcon(int size) {
  // The menu's quill and sky in a square of 100 units, the quill moved to its middle. Small
  // icons keep their lines a little wider than the scale would make them, so the quill shows.
  Painter p(size, size);
  const double unit = size / 100.0;
  p.Fill([=](double x, double y) { return Sky(x / unit + 30, y / unit); });
  Quill(p, 16 * unit, 94 * unit, 84 * unit, 8 * unit, -22 * unit, 14 * unit,
        std::max(unit, 48.0 / size));
  return p.Image();
}

Picture DefaultLetterPicture() {
  Painter p(kPictureWidth, kPictureHeight);
  p.Fill([](double, double) { return Colour{0, 0, 0}; });
  // A letterhead: a medallion with the quill, curls either side and a double rule.
  const double cx = 320, cy = 44;
  p.Cover([=](double x, double y) { return std::hypot(x - cx, y - cy) < 32; },
          [=](double x, double y) {
            return Blend(Colour{40, 34, 90}, Colour{12, 10, 40},
                         std::hypot(x - cx + 10, y - cy + 10) / 45);
          },
          1.0, {cx - 34, cy - 34, cx + 34, cy + 34});
  for (double r : {32.5, 28.5}) {
    p.Cover(
        [=](double x, double y) {
          return std::abs(std::hypot(x - cx, y - cy) - r) < (r > 30 ? 1.4 : 0.7);
        },
        [&](double, double y) { return GoldAt(y, cy - 34, cy + 34); }, 1.0,
        {cx - 36, cy - 36, cx + 36, cy + 36});
  }
  Quill(p, cx - 14, cy + 22, cx + 16, cy - 24, -6, 6);
  for (int side : {-1, 1}) {
    const double rule_from = cx + side * 44, rule_to = cx + side * 300;
    p.Line(rule_from, cy - 2, rule_to, cy - 2, 1.6, kGold);
    p.Line(rule_from, cy + 3, rule_to - side * 30, cy + 3, 0.9, kGoldDark);
    Curl(p, cx + side * 70, cy - 14, 12, side, kGoldLight);
    Curl(p, cx + side * 120, cy + 16, 9, -side, kGold);
    // Diamonds along the rule, smaller towards its ends.
    for (int k = 0; k < 5; ++k) {
      const double dx = cx + side * (160 + 28 * k), r = 5 - 0.8 * k;
      p.Cover([=](double x, double y) { return std::abs(x - dx) + std::abs(y - (cy - 2)) < r; },
              [&](double, double y) { return GoldAt(y, cy - 8, cy + 4); }, 1.0,
              {dx - 6, cy - 9, dx + 6, cy + 5});
    }
  }
  p.Line(20, 92, 620, 92, 0.8, Blend(kGoldDark, kInk, 0.3), 0.8);
  return QuantisePicture(p.Image());
}

}  // namespace qbx
