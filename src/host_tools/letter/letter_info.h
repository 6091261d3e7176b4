// What a letter file holds, told without replaying it on the screen: its key strokes run through
// a model of the letter page's pen (where each key moves it, when the page scrolls or is cleared),
// which a test holds against the program's own interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "letters/letter_keys.h"

namespace host_tools {

// Display frames between two replayed events, and the display's rate.
constexpr int kFramesPerKey = 5;
constexpr double kDisplayHz = 70.086;

struct LetterInfo {
  uint64_t keys = 0;          // KeyEvent pairs; a lone last byte is none
  double seconds = 0;         // the replay's length
  std::vector<uint8_t> inks;  // inks that drew a character, in order of first use
  uint64_t lines = 0;         // lines written on, scrolled-off and cleared ones included
  uint64_t scrolls = 0;       // times the page scrolled up by a row
  bool endsWithEsc = false;   // the last event is the Esc key
  bool oddByte = false;       // a lone last byte, which the replay drops
  uint8_t lastByte = 0;       // that byte
};

// The pen as replayed events move it, as ReplayKeyEvent makes them: the event, then the pass
// without a key that wraps a column of 80.
struct PenModel {
  letters::PenState pen;
  uint64_t scrolls = 0;
  uint64_t pages = 0;  // Home clears the page and starts a new one
  // The row of the character the event drew, unless it drew none or a blank one.
  std::optional<int8_t> Replay(uint8_t scan, uint8_t character);

 private:
  bool Apply(uint8_t scan, uint8_t character, bool draw);
};

LetterInfo ReadLetterInfo(const std::vector<uint8_t>& letter);

// The report `quillbox-letter info` prints.
std::string FormatLetterInfo(const LetterInfo& info);

}  // namespace host_tools
