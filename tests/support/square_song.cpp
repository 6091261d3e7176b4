// The square-tone songs of the whole-program tests.
#include "tests/support/square_song.h"

#include <algorithm>
#include <iterator>

#include "modformat/mod_writer.h"

std::vector<uint8_t> SquareSong(const std::vector<SquareNote>& notes) {
  constexpr int kSampleBytes = 1024;
  modfile::ModuleImage song;
  song.songLength = 1;
  song.restart = 127;
  song.samples.resize(31);
  for (auto& sample : song.samples) {
    sample.volume = 0;
    sample.loopLengthWords = 1;  // no loop
  }
  std::vector<uint8_t> pattern(modfile::PatternBytes(4), 0);
  for (size_t n = 0; n < notes.size(); ++n) {
    const SquareNote& note = notes[n];
    modfile::SampleEntry& sample = song.samples[n];
    sample.lengthWords = kSampleBytes / 2;
    sample.volume = 64;
    sample.loopLengthWords = kSampleBytes / 2;
    for (int i = 0; i < kSampleBytes; ++i)
      sample.data.push_back(i % note.cycle < note.cycle / 2 ? 64 : 192);
    const modfile::CellBytes cell = modfile::EncodeCell(static_cast<int>(n + 1), note.period, 0, 0);
    std::copy(std::begin(cell.bytes), std::end(cell.bytes), &pattern[16 * note.row]);
  }
  song.patterns.push_back(pattern);
  return modfile::WriteModule(song);
}
