// Running the built quillbox-letter in a test's work folder, building letters key by key, and
// reading back the pictures and animations it writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/tool_run.h"

// Runs quillbox-letter with the arguments (a shell command line) in folder.
ToolRun RunLetterTool(const std::filesystem::path& folder, const std::string& arguments);

// A letter as its bytes: each key a scan code and a character code.
class LetterKeys {
 public:
  LetterKeys& Key(uint8_t scan, uint8_t character = 0);
  // Characters of code page 437, each with the scan code of the A key (which draws them).
  LetterKeys& Codes(const std::vector<uint8_t>& codes);
  LetterKeys& Text(const std::string& ascii);
  LetterKeys& Repeat(uint8_t scan, int times);
  std::vector<uint8_t> bytes;
  uint64_t keys() const { return bytes.size() / 2; }
};

// A picture as 0x00RRGGBB pixels.
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
Rgb ReadPng(const std::filesystem::path& file);  // empty when it cannot be read

// An animated GIF played to its end: the canvas after the last frame and the frames' delays.
struct PlayedGif {
  bool ok = false;
  Rgb last;
  std::vector<int> delays;  // hundredths of a second
  int repeats = -1;         // the Netscape block's repeats (0: for ever); -1 without one
  uint64_t totalDelay() const;
};
PlayedGif PlayGif(const std::filesystem::path& file);

// The same picture scaled down by a whole factor (each scale x scale block must be one colour).
Rgb Unscaled(const Rgb& picture, int scale);
