#include "assets/builder/picture.h"

#include <png.h>

#include <algorithm>
#include <map>

namespace qbx {
namespace {

struct ColourCount {
  uint32_t key;  // r << 12 | g << 6 | b, 6 bits each
  uint32_t count;
  int Component(int axis) const { return static_cast<int>((key >> (12 - 6 * axis)) & 63); }
};

struct Box {
  std::vector<ColourCount> colours;
  int Range(int axis) const {
    int lo = 63, hi = 0;
    for (const ColourCount& c : colours) {
      lo = std::min(lo, c.Component(axis));
      hi = std::max(hi, c.Component(axis));
    }
    return hi - lo;
  }
  int WidestAxis() const {
    int best = 0;
    for (int axis = 1; axis < 3; ++axis) {
      if (Range(axis) > Range(best)) best = axis;
    }
    return best;
  }
  uint64_t Weight() const {
    uint64_t total = 0;
    for (const ColourCount& c : colours) total += c.count;
    return total;
  }
  Rgb6 Mean() const {
    uint64_t sum[3] = {0, 0, 0};
    const uint64_t total = Weight();
    for (const ColourCount& c : colours) {
      for (int axis = 0; axis < 3; ++axis) sum[axis] += uint64_t{c.count} * c.Component(axis);
    }
    auto mean = [&](int axis) { return static_cast<uint8_t>((sum[axis] + total / 2) / total); };
    return {mean(0), mean(1), mean(2)};
  }
};

// Median cut: the box with the largest colour spread, weighted by its share of pixels, is split
// at the pixel median of its widest axis until there are `limit` boxes or none can be split.
std::vector<Box> MedianCut(std::vector<ColourCount> colours, size_t limit) {
  std::vector<Box> boxes;
  boxes.push_back({std::move(colours)});
  while (boxes.size() < limit) {
    size_t pick = boxes.size();
    uint64_t best = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colours.size() < 2) continue;
      const uint64_t score =
          uint64_t(boxes[i].Range(boxes[i].WidestAxis()) + 1) * (boxes[i].Weight() + 1);
      if (pick == boxes.size() || score > best) pick = i, best = score;
    }
    if (pick == boxes.size()) break;
    Box& box = boxes[pick];
    const int axis = box.WidestAxis();
    std::stable_sort(
        box.colours.begin(), box.colours.end(), [axis](const ColourCount& a, const ColourCount& b) {
          return a.Component(axis) != b.Component(axis) ? a.Component(axis) < b.Component(axis)
                                                        : a.key < b.key;
        });
    const uint64_t half = box.Weight() / 2;
    uint64_t running = 0;
    size_t cut = 1;
    for (; cut < box.colours.size() - 1; ++cut) {
      running += box.colours[cut - 1].count;
      if (running >= half) break;
    }
    Box upper{std::vector<ColourCount>(box.colours.begin() + static_cast<std::ptrdiff_t>(cut),
                                       box.colours.end())};
    box.colours.resize(cut);
    boxes.push_back(std::move(upper));
  }
  return boxes;
}

}  // namespace

uint8_t Widen6(uint8_t component) {
  return static_cast<uint8_t>((component & 63) << 2 | (component & 63) >> 4);
}

RgbImage ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw PictureError(path.string() + ": not a readable PNG (" + image.message + ")");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    throw PictureError(path.string() + ": damaged PNG (" + message + ")");
  }
  RgbImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.rgb.reserve(rgba.size() / 4 * 3);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const bool opaque = rgba[i + 3] >= 128;
    for (int c = 0; c < 3; ++c) out.rgb.push_back(opaque ? rgba[i + static_cast<size_t>(c)] : 0);
  }
  return out;
}

void WritePng(const std::filesystem::path& path, const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
    throw PictureError(path.string() + ": cannot write (" + png.message + ")");
  }
}

Picture QuantisePicture(const RgbImage& image) {
  if (image.width != kPictureWidth || image.height != kPictureHeight ||
      image.rgb.size() != size_t{kPicturePixels} * 3) {
    throw PictureError("a picture must be 640 x 100 pixels, this one is " +
                       std::to_string(image.width) + " x " + std::to_string(image.height));
  }
  std::vector<uint32_t> keys(kPicturePixels);
  std::map<uint32_t, uint32_t> histogram;
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint32_t r = image.rgb[3 * i] >> 2, g = image.rgb[3 * i + 1] >> 2,
                   b = image.rgb[3 * i + 2] >> 2;
    keys[i] = r << 12 | g << 6 | b;
    if (keys[i] != 0) ++histogram[keys[i]];
  }
  std::vector<ColourCount> colours;
  for (const auto& [key, count] : histogram) colours.push_back({key, count});
  Picture picture;
  std::map<uint32_t, uint8_t> index_of;
  if (!colours.empty()) {
    const std::vector<Box> boxes = MedianCut(std::move(colours), kPictureColours - 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
      picture.palette[i + 1] = boxes[i].Mean();
      for (const ColourCount& c : boxes[i].colours) index_of[c.key] = static_cast<uint8_t>(i + 1);
    }
  }
  for (size_t i = 0; i < keys.size(); ++i) picture.pixels[i] = keys[i] == 0 ? 0 : index_of[keys[i]];
  return picture;
}

RgbImage RenderPicture(const Picture& picture) {
  RgbImage out{kPictureWidth, kPictureHeight, {}};
  out.rgb.reserve(size_t{kPicturePixels} * 3);
  for (uint8_t index : picture.pixels) {
    const Rgb6& c = picture.palette[index < kPictureColours ? index : 0];
    out.rgb.insert(out.rgb.end(), {Widen6(c.r), Widen6(c.g), Widen6(c.b)});
  }
  return out;
}

}  // namespace qbx
