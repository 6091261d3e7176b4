#include "tests/support/mod_song.h"

#include <algorithm>

namespace testkit {

uint8_t SampleByte(int sample, uint32_t i) {
  return static_cast<uint8_t>(sample * 37 + i);
}

ModSample& ModSong::Sample(int number) {
  if (static_cast<int>(samples.size()) < number) samples.resize(static_cast<size_t>(number));
  return samples[static_cast<size_t>(number - 1)];
}

void ModSong::Cell(int pattern, int row, int channel, int sample, int period, int command,
                   int parameter) {
  while (static_cast<int>(patterns.size()) <= pattern)
    patterns.emplace_back(modfile::PatternBytes(channels), 0);
  const modfile::CellBytes cell = modfile::EncodeCell(sample, period, command, parameter);
  std::copy(std::begin(cell.bytes), std::end(cell.bytes),
            patterns[static_cast<size_t>(pattern)].begin() + (row * channels + channel) * 4);
}

std::vector<uint8_t> ModSong::SampleBytes(int number) const {
  const ModSample& sample = samples[static_cast<size_t>(number - 1)];
  if (!sample.data.empty()) return sample.data;
  std::vector<uint8_t> bytes(uint32_t{sample.lengthWords} * 2);
  for (uint32_t i = 0; i < bytes.size(); ++i)
    bytes[i] = fill >= 0 ? static_cast<uint8_t>(fill) : SampleByte(number, i);
  return bytes;
}

std::vector<uint8_t> ModSong::Bytes() const {
  modfile::ModuleImage image;
  image.fifteenSamples = tag.empty();
  image.tag = tag;
  image.songLength = length;
  image.restart = restart;
  image.order = order;
  for (int s = 1; s <= static_cast<int>(samples.size()); ++s) {
    image.samples.push_back(samples[static_cast<size_t>(s - 1)]);
    image.samples.back().data = SampleBytes(s);
  }
  const int count =
      patternCount >= 0 ? patternCount : *std::max_element(order.begin(), order.end()) + 1;
  for (int p = 0; p < count; ++p)
    image.patterns.push_back(p < static_cast<int>(patterns.size())
                                 ? patterns[static_cast<size_t>(p)]
                                 : std::vector<uint8_t>(modfile::PatternBytes(channels), 0));
  image.trailer = trailer;
  return modfile::WriteModule(image);
}

}  // namespace testkit
