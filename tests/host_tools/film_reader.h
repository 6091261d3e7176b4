// Reading a film back as a player would, with Debian's ffmpeg libraries: its container's
// length, each stream's codec and decoded length, the pictures standing at given moments and
// the whole sound track; and the MP4's top-level boxes in file order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_tools/letter_tool_run.h"

struct FilmStreamFacts {
  std::string codec;        // the decoder's name: vp9, h264, opus, aac
  std::string pixelFormat;  // pictures: yuv420p or yuv444p
  int width = 0, height = 0;
  int sampleRate = 0;
  double seconds = 0;  // decoded: the last picture's end, or the samples' count over the rate
};

struct ReadFilm {
  bool ok = false;
  std::string error;
  double seconds = 0;  // the container's own length, as ffprobe tells it
  FilmStreamFacts pictures, sound;
  std::vector<Rgb> at;         // the decoded picture standing at each moment asked for
  std::vector<int16_t> music;  // stereo, left and right interleaved, at 44,100 Hz
};

ReadFilm ReadFilmFile(const std::filesystem::path& file, const std::vector<double>& moments);

// The four-letter types of the file's top-level boxes (ftyp, moov, mdat, ...), in order.
std::vector<std::string> TopLevelBoxes(const std::filesystem::path& file);

// Peak signal to noise ratio of b against a over the red, green and blue samples, in dB.
double Psnr(const Rgb& a, const Rgb& b);
