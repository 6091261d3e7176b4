// The square-tone songs of the whole-program tests.
#include "tests/support/square_song.h"

#include "tests/support/mod_song.h"

std::vector<uint8_t> SquareSong(const std::vector<SquareNote>& notes) {
  constexpr int kSampleBytes = 1024;
  testkit::ModSong song;
  for (int s = 1; s <= 31; ++s) {
    song.Sample(s).volume = 0;
    song.Sample(s).loopLengthWords = 1;  // no loop
  }
  for (size_t n = 0; n < notes.size(); ++n) {
    const SquareNote& note = notes[n];
    const int number = static_cast<int>(n + 1);
    testkit::ModSample& sample = song.Sample(number);
    sample.lengthWords = kSampleBytes / 2;
    sample.volume = 64;
    sample.loopLengthWords = kSampleBytes / 2;
    for (int i = 0; i < kSampleBytes; ++i)
      sample.data.push_back(i % note.cycle < note.cycle / 2 ? 64 : 192);
    song.Cell(0, note.row, 0, number, note.period);
  }
  return song.Bytes();
}
