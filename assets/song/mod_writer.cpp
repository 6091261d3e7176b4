#include "assets/song/mod_writer.h"

#include <algorithm>
#include <string>

#include "assets/song/synth.h"

namespace qbx::song {
namespace {

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

std::vector<uint8_t> EncodeMod(const SongSource& song, const std::vector<Sample>& samples) {
  std::vector<uint8_t> out;
  PutText(out, song.title, kTitleLength);
  for (size_t s = 0; s < kMaxSamples; ++s) {
    const Sample empty;
    const Sample& sample = s < samples.size() ? samples[s] : empty;
    PutText(out, sample.name, kSampleNameLength);
    PutWord(out, static_cast<uint32_t>(sample.data.size() / 2));
    out.push_back(0);  // finetune
    out.push_back(sample.volume);
    if (sample.loop_length > 0) {
      PutWord(out, sample.loop_start / 2);
      PutWord(out, sample.loop_length / 2);
    } else {
      PutWord(out, 0);
      PutWord(out, 1);  // the usual mark of a sample without loop
    }
  }
  out.push_back(static_cast<uint8_t>(song.order.size()));
  out.push_back(0);  // restart position
  for (size_t i = 0; i < kMaxPositions; ++i)
    out.push_back(i < song.order.size() ? song.order[i] : 0);
  PutText(out, song.channels == kMaxChannels ? "8CHN" : "M.K.", 4);
  for (const auto& pattern : song.patterns) {
    for (const auto& row : pattern) {
      for (int c = 0; c < song.channels; ++c) {
        const Cell& cell = row[static_cast<size_t>(c)];
        out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F)));
        out.push_back(static_cast<uint8_t>(cell.period & 0xFF));
        out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F)));
        out.push_back(cell.param);
      }
    }
  }
  for (size_t s = 0; s < std::min<size_t>(samples.size(), kMaxSamples); ++s) {
    for (int8_t v : samples[s].data) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

std::vector<uint8_t> BuildModule(const SongSource& song) {
  std::vector<Sample> samples(kMaxSamples);
  for (const auto& instr : song.instruments)
    samples[static_cast<size_t>(instr.number - 1)] = Synthesise(instr);
  return EncodeMod(song, samples);
}

}  // namespace qbx::song
