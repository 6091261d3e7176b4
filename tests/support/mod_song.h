// The one builder of MOD files for the tests and benchmarks: a song given as its tag, samples,
// pattern cells and order list, written out through the program's own MOD writer. Everything is
// counted as the file counts it: patterns, rows and channels from 0, samples from 1 (0 in a cell
// is "no sample").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modformat/mod_writer.h"

namespace testkit {

using ModSample = modfile::SampleEntry;

// Byte i of sample s when the song gives no data of its own, so a test can tell which bytes
// landed where.
uint8_t SampleByte(int sample, uint32_t i);

struct ModSong {
  std::string tag = "M.K.";  // empty: the 15-sample layout, without a tag
  int channels = 4;
  std::vector<ModSample> samples;  // sample 1 first; the header's other slots stay empty
  int fill = -1;                   // set: every sample byte without data of its own is this
  std::vector<std::vector<uint8_t>> patterns;  // grown by Cell; a pattern never filled is empty
  int patternCount = -1;  // patterns written; -1: every one up to the highest order entry
  std::array<uint8_t, 128> order{};
  uint8_t length = 1;  // order entries in use
  uint8_t restart = 0x7F;
  std::vector<uint8_t> trailer;  // bytes after the samples

  // Sample `number` (1-31), made if the song does not have it yet.
  ModSample& Sample(int number);
  void Cell(int pattern, int row, int channel, int sample, int period, int command = 0,
            int parameter = 0);
  // The bytes sample `number` is written with: its own data, or the fill rule's for its length.
  std::vector<uint8_t> SampleBytes(int number) const;
  std::vector<uint8_t> Bytes() const;
};

}  // namespace testkit
