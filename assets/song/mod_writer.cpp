#include "assets/song/mod_writer.h"

#include <algorithm>

#include "assets/song/synth.h"
#include "modformat/mod_writer.h"

namespace qbx::song {
namespace {

modfile::SampleEntry EntryOf(const Sample& sample) {
  modfile::SampleEntry entry;
  entry.name = sample.name;
  entry.volume = sample.volume;
  entry.lengthWords = static_cast<uint16_t>(sample.data.size() / 2);
  if (sample.loop_length > 0) {
    entry.loopStartWords = static_cast<uint16_t>(sample.loop_start / 2);
    entry.loopLengthWords = static_cast<uint16_t>(sample.loop_length / 2);
  } else {
    entry.loopLengthWords = 1;  // the usual mark of a sample without loop
  }
  entry.data.assign(sample.data.begin(), sample.data.end());
  return entry;
}

std::vector<uint8_t> PatternBytes(const Pattern& pattern, int channels) {
  std::vector<uint8_t> bytes;
  for (const auto& row : pattern) {
    for (int c = 0; c < channels; ++c) {
      const Cell& cell = row[static_cast<size_t>(c)];
      const modfile::CellBytes encoded =
          modfile::EncodeCell(cell.sample, cell.period, cell.effect, cell.param);
      bytes.insert(bytes.end(), std::begin(encoded.bytes), std::end(encoded.bytes));
    }
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeMod(const SongSource& song, const std::vector<Sample>& samples) {
  modfile::ModuleImage module;
  module.title = song.title;
  module.tag = song.channels == kMaxChannels ? "8CHN" : "M.K.";
  for (size_t s = 0; s < kMaxSamples; ++s)
    module.samples.push_back(EntryOf(s < samples.size() ? samples[s] : Sample{}));
  module.songLength = static_cast<uint8_t>(song.order.size());
  std::copy_n(song.order.begin(), std::min<size_t>(song.order.size(), kMaxPositions),
              module.order.begin());
  for (const auto& pattern : song.patterns)
    module.patterns.push_back(PatternBytes(pattern, song.channels));
  return modfile::WriteModule(module);
}

std::vector<uint8_t> BuildModule(const SongSource& song) {
  std::vector<Sample> samples(kMaxSamples);
  for (const auto& instr : song.instruments)
    samples[static_cast<size_t>(instr.number - 1)] = Synthesise(instr);
  return EncodeMod(song, samples);
}

}  // namespace qbx::song
