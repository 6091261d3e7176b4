// The square-tone songs of the whole-program tests.
#include "tests/support/square_song.h"

#include <string>

std::vector<uint8_t> SquareSong(const std::vector<SquareNote>& notes) {
  constexpr int kSampleBytes = 1024;
  std::vector<uint8_t> song(20, 0);
  auto word = [&](int value) {
    song.push_back(static_cast<uint8_t>(value >> 8));
    song.push_back(static_cast<uint8_t>(value));
  };
  const int samples = static_cast<int>(notes.size());
  for (int s = 1; s <= 31; ++s) {
    song.insert(song.end(), 22, 0);
    word(s <= samples ? kSampleBytes / 2 : 0);  // length in words
    song.push_back(0);                          // finetune
    song.push_back(s <= samples ? 64 : 0);      // volume
    word(0);                                    // loop start
    word(s <= samples ? kSampleBytes / 2 : 1);  // loop length
  }
  song.push_back(1);    // song length
  song.push_back(127);  // restart byte
  song.insert(song.end(), 128, 0);
  for (char c : std::string("M.K.")) song.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> pattern(1024, 0);
  for (int n = 0; n < samples; ++n) {
    uint8_t* cell = &pattern[16 * notes[n].row];
    cell[0] = static_cast<uint8_t>(notes[n].period >> 8);
    cell[1] = static_cast<uint8_t>(notes[n].period);
    cell[2] = static_cast<uint8_t>((n + 1) << 4);  // the note's sample, no effect
  }
  song.insert(song.end(), pattern.begin(), pattern.end());
  for (const SquareNote& note : notes)
    for (int i = 0; i < kSampleBytes; ++i)
      song.push_back(i % note.cycle < note.cycle / 2 ? 64 : 192);
  return song;
}
