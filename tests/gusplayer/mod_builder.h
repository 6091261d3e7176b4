// MOD files built in code for the player's tests: a few samples, patterns of cells, any tag.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "modformat/mod_writer.h"

namespace gustest {

// A sample as its header stores it (loop fields in words in 31-sample files, as they are in
// 15-sample ones); empty data: bytes counting up from the sample's number x 16.
using ModSample = modfile::SampleEntry;

struct ModSong {
  std::string tag = "M.K.";  // empty: the 15-sample layout
  int channels = 4;
  uint8_t length = 1;
  uint8_t restart = 0x7F;
  std::array<uint8_t, 128> order{};
  std::array<ModSample, 31> samples{};
  std::vector<std::vector<uint8_t>> patterns;

  int SampleSlots() const { return tag.empty() ? 15 : 31; }
  void Cell(int pattern, int row, int channel, int sample, int period, int command = 0,
            int parameter = 0) {
    while (static_cast<int>(patterns.size()) <= pattern)
      patterns.emplace_back(modfile::PatternBytes(channels), 0);
    const modfile::CellBytes cell = modfile::EncodeCell(sample, period, command, parameter);
    std::copy(std::begin(cell.bytes), std::end(cell.bytes),
              &patterns[pattern][static_cast<size_t>((row * channels + channel) * 4)]);
  }
  std::vector<uint8_t> SampleBytes(int s) const {
    const ModSample& sample = samples[s - 1];
    if (!sample.data.empty()) return sample.data;
    std::vector<uint8_t> bytes(2u * sample.lengthWords);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(s * 16 + i);
    return bytes;
  }
  // The file, with every pattern up to the highest order entry (those never filled are empty).
  std::vector<uint8_t> Bytes() const {
    modfile::ModuleImage image;
    image.fifteenSamples = tag.empty();
    image.tag = tag;
    image.songLength = length;
    image.restart = restart;
    image.order = order;
    for (int s = 1; s <= SampleSlots(); ++s) {
      image.samples.push_back(samples[s - 1]);
      image.samples.back().data = SampleBytes(s);
    }
    const int highest = *std::max_element(order.begin(), order.end());
    for (int p = 0; p <= highest; ++p)
      image.patterns.push_back(p < static_cast<int>(patterns.size())
                                   ? patterns[p]
                                   : std::vector<uint8_t>(modfile::PatternBytes(channels), 0));
    return modfile::WriteModule(image);
  }
};

}  // namespace gustest
