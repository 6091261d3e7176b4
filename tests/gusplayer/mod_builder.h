// MOD files built in code for the player's tests: a few samples, patterns of cells, any tag.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gustest {

struct ModSample {
  uint16_t words = 0;
  uint8_t finetune = 0;
  uint8_t volume = 64;
  uint16_t loopStart = 0;     // as stored (words in 31-sample files)
  uint16_t loopLength = 0;    // as stored
  std::vector<uint8_t> data;  // empty: bytes counting up from the sample's number x 16
};

struct ModSong {
  std::string tag = "M.K.";  // empty: the 15-sample layout
  int channels = 4;
  uint8_t length = 1;
  uint8_t restart = 0;
  std::array<uint8_t, 128> order{};
  std::array<ModSample, 31> samples{};
  std::vector<std::vector<uint8_t>> patterns;

  int SampleSlots() const { return tag.empty() ? 15 : 31; }
  void Cell(int pattern, int row, int channel, int sample, int period, int command = 0,
            int parameter = 0) {
    while (static_cast<int>(patterns.size()) <= pattern)
      patterns.emplace_back(static_cast<size_t>(64 * 4 * channels), 0);
    uint8_t* c = &patterns[pattern][static_cast<size_t>((row * channels + channel) * 4)];
    c[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8 & 0x0F));
    c[1] = static_cast<uint8_t>(period);
    c[2] = static_cast<uint8_t>((sample & 0x0F) << 4 | (command & 0x0F));
    c[3] = static_cast<uint8_t>(parameter);
  }
  std::vector<uint8_t> SampleBytes(int s) const {
    const ModSample& sample = samples[s - 1];
    if (!sample.data.empty()) return sample.data;
    std::vector<uint8_t> bytes(2u * sample.words);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(s * 16 + i);
    return bytes;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(20, 0);
    auto put16 = [&](uint16_t v) {
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    };
    for (int s = 1; s <= SampleSlots(); ++s) {
      const ModSample& sample = samples[s - 1];
      out.insert(out.end(), 22, 0);
      put16(sample.words);
      out.push_back(sample.finetune);
      out.push_back(sample.volume);
      put16(sample.loopStart);
      put16(sample.loopLength);
    }
    out.push_back(length);
    out.push_back(restart);
    out.insert(out.end(), order.begin(), order.end());
    out.insert(out.end(), tag.begin(), tag.end());
    uint8_t highest = 0;
    for (uint8_t o : order) highest = std::max(highest, o);
    const size_t patternBytes = static_cast<size_t>(64 * 4 * channels);
    for (int p = 0; p <= highest; ++p) {
      if (p < static_cast<int>(patterns.size())) {
        out.insert(out.end(), patterns[p].begin(), patterns[p].end());
      } else {
        out.insert(out.end(), patternBytes, 0);
      }
    }
    for (int s = 1; s <= SampleSlots(); ++s) {
      const auto bytes = SampleBytes(s);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
  }
};

}  // namespace gustest
