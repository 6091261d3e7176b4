// The GIF encoder's LZW data, read back by giflib's decoder: long runs (codes widen to 12 bits)
// matched pixel by pixel or a run at a time,
// noise (the table fills and is cleared again and again), a single pixel, pixels given in pieces
// of any length, and a table that goes on from one image to the next.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host_tools/letter/gif_lzw.h"

namespace {

struct Reader {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* into, int count) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), reader->bytes->size() - reader->at);
  std::memcpy(into, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// A one-image GIF of width x height around the encoder's data, decoded by giflib. The table
// goes from image to image, as the animation's do.
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& pixels, int width, size_t piece,
                               uint8_t runPixel, host_tools::GifLzwTable& table) {
  const int height = static_cast<int>(pixels.size()) / width;
  std::vector<uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
  const auto word = [&](int v) {
    file.push_back(static_cast<uint8_t>(v & 0xFF));
    file.push_back(static_cast<uint8_t>(v >> 8));
  };
  word(width);
  word(height);
  file.insert(file.end(), {0xF7, 0, 0});
  for (int i = 0; i < 256; ++i) file.insert(file.end(), 3, static_cast<uint8_t>(i));
  file.push_back(0x2C);
  for (int v : {0, 0, width, height}) word(v);
  file.push_back(0);
  host_tools::GifLzw lzw(file, table, runPixel);
  for (size_t at = 0; at < pixels.size(); at += piece)
    lzw.Add(pixels.data() + at, std::min(piece, pixels.size() - at));
  lzw.Finish();
  file.push_back(0x3B);

  Reader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadBytes, &error);
  if (!gif) return {};
  std::vector<uint8_t> decoded;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1)
    decoded.assign(gif->SavedImages[0].RasterBits,
                   gif->SavedImages[0].RasterBits + static_cast<size_t>(width) * height);
  DGifCloseFile(gif, &error);
  return decoded;
}

TEST(GifLzw, DecodesToThePixelsItWasGiven) {
  std::mt19937 random(28);
  struct Case {
    const char* name;
    std::vector<uint8_t> pixels;
    int width;
    size_t piece;
    uint8_t runPixel;  // matched a run at a time
  };
  std::vector<uint8_t> noise(640 * 400), twoColours(640 * 400), run(1280 * 800, 7);
  for (uint8_t& p : noise) p = static_cast<uint8_t>(random());
  for (uint8_t& p : twoColours) p = random() % 5 == 0 ? 215 : 0;
  // Runs of the transparent entry of every length, between the stars and letters of a frame.
  std::vector<uint8_t> runs;
  while (runs.size() < 640 * 400) {
    runs.insert(runs.end(), random() % 3000, 9);
    runs.insert(runs.end(), 1 + random() % 4, static_cast<uint8_t>(random() % 4 + 8));
  }
  runs.resize(640 * 400);
  const Case cases[] = {
      {"OnePixel", {42}, 1, 1, 42},
      {"OneLongRun", run, 1280, 1280, 7},
      {"OneLongRunPixelByPixel", run, 1280, 1280, 0},
      {"Noise", noise, 640, 640, 0},
      {"NoiseInOddPieces", noise, 640, 77, 3},
      {"TwoColours", twoColours, 640, 100000, 0},
      {"RunsOfTheRunPixel", runs, 640, 640, 9},
      {"RunsOfTheRunPixelInOddPieces", runs, 640, 13, 9},
  };
  host_tools::GifLzwTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(RoundTrip(c.pixels, c.width, c.piece, c.runPixel, table) == c.pixels);
  }
}

}  // namespace
