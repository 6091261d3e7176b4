// WAV reading for the whole-program tests: only the 16-bit PCM files that the runs write.
#include "tests/integration/wav_levels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
}  // namespace

WavLevels ReadWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  WavLevels wav;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return wav;
  size_t at = 12;
  int bits = 0;
  while (at + 8 <= b.size()) {
    const uint32_t size = Le32(b, at + 4);
    const size_t body = at + 8;
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && body + 16 <= b.size()) {
      wav.channels = Le16(b, body + 2);
      wav.rate = static_cast<int>(Le32(b, body + 4));
      bits = Le16(b, body + 14);
    } else if (std::memcmp(&b[at], "data", 4) == 0 && bits == 16) {
      const size_t end = std::min(b.size(), body + size);
      for (size_t i = body; i + 1 < end; i += 2)
        wav.samples.push_back(static_cast<int16_t>(Le16(b, i)));
      break;
    }
    at = body + size + (size & 1);
  }
  return wav;
}

double WavLevels::Seconds() const {
  if (rate == 0 || channels == 0) return 0;
  return static_cast<double>(samples.size() / channels) / rate;
}

double WavLevels::Rms(double from, double to) const {
  if (rate == 0 || channels == 0) return 0;
  const double length = Seconds();
  if (from < 0) from += length;
  if (to < 0) to += length;
  const size_t frames = samples.size() / channels;
  const size_t first = static_cast<size_t>(std::max(0.0, from) * rate);
  const size_t end = std::min(frames, static_cast<size_t>(std::max(0.0, to) * rate));
  if (end <= first) return 0;
  double sum = 0;
  for (size_t f = first; f < end; ++f) sum += samples[f * channels];
  const double mean = sum / static_cast<double>(end - first);
  double squares = 0;
  for (size_t f = first; f < end; ++f) {
    const double d = samples[f * channels] - mean;
    squares += d * d;
  }
  return std::sqrt(squares / static_cast<double>(end - first));
}

int WavLevels::Peak() const {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}
