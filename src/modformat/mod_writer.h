// The one writer of MOD files, for the song builder and the tests' songs: a module given as its
// file holds it, every number as stored, written out through the file's own records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modformat/mod_format.h"

namespace modfile {

struct SampleEntry {
  uint16_t lengthWords = 0;
  uint8_t finetune = 0;
  uint8_t volume = 64;
  uint16_t loopStartWords = 0;
  uint16_t loopLengthWords = 0;
  std::vector<uint8_t> data;  // written as it is, whatever the length word says
  std::string name;           // up to 22 characters
};

struct ModuleImage {
  std::string title;            // up to 20 characters
  bool fifteenSamples = false;  // the old layout: 15 sample headers and no tag
  std::string tag = "M.K.";     // up to four characters at offset 1080, zero-padded
  uint8_t songLength = 0;
  uint8_t restart = 0x7F;  // 7Fh as ProTracker writes it; 00h makes some players read Noisetracker
  std::array<uint8_t, kOrderEntries> order{};
  std::vector<SampleEntry> samples;            // sample 1 first; headers past these stay zero
  std::vector<std::vector<uint8_t>> patterns;  // each pattern's bytes, pattern 0 first
  std::vector<uint8_t> trailer;                // bytes after the sample data
};

// The file: the header, the patterns, the data of the samples the layout has headers for (sample
// 1 first), then the trailer.
std::vector<uint8_t> WriteModule(const ModuleImage& module);

}  // namespace modfile
