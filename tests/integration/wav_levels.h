// Levels of a 16-bit PCM WAV file written by a run: what a listener would call loud, quiet or
// silent, over a stretch of time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct WavLevels {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved; empty when the file is not 16-bit PCM

  double Seconds() const;
  // Root mean square of the left channel, its mean removed, from `from` to `to` seconds
  // (negative times count back from the end).
  double Rms(double from, double to) const;
  // Largest magnitude of any sample of the file.
  int Peak() const;
};

WavLevels ReadWav(const std::filesystem::path& file);
