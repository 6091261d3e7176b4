// The letter page's key interpreter: the pen that key strokes move and ApplyKeyEvent, the one
// procedure that turns a KeyEvent into its effect on the page. Composing, appending and replaying
// all go through it, so a replay rebuilds the page exactly as it was typed.
#pragma once

#include <cstdint>

namespace letters {

// Scan codes the letter page tells apart (the character code only matters for drawing).
constexpr uint8_t kScanEsc = 1;
constexpr uint8_t kScanBackspace = 14;
constexpr uint8_t kScanTab = 15;
constexpr uint8_t kScanEnter = 28;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanDown = 80;

constexpr int8_t kPageFirstRow = 9;
constexpr int8_t kPageLastRow = 24;
constexpr int8_t kPageLastColumn = 79;
constexpr uint8_t kDefaultInk = 215;

// Where the pen stands. Between calls column is 0-79 (or 80 right after the last cell of a row
// was typed: the next call moves it to the next row) and row 9-24.
struct PenState {
  int8_t column = 0;
  int8_t row = kPageFirstRow;
  int8_t previousColumn = 0;
  int8_t previousRow = kPageFirstRow;
  uint8_t ink = kDefaultInk;
};

// The ink a function key selects (F1-F12), or 0 for every other scan code.
uint8_t InkForScanCode(uint8_t scan);

// Applies one key stroke to the page and the pen. draw says whether the event may draw a
// character. Returns true when the event was Esc.
bool ApplyKeyEvent(PenState& pen, uint8_t scan, uint8_t character, bool draw);

// A fresh page: SavedCell cleared, the pen at its start values, the cursor at column 0, row 9.
void StartLetterPage(PenState& pen);

// One event of a replay: the event itself, then the pass without a key that the composer makes
// between keys, so a column of 80 becomes column 0 of the next row before the next event acts.
// Returns ApplyKeyEvent's Esc result.
bool ReplayKeyEvent(PenState& pen, uint8_t scan, uint8_t character);

}  // namespace letters
