// Records the screen calls the key interpreter makes instead of drawing them.
#include "tests/letters/recording_screen.h"

#include "effects/star_field.h"
#include "screen/regions.h"
#include "screen/screen.h"

std::vector<std::string>& RecordedCalls() {
  static std::vector<std::string> calls;
  return calls;
}

namespace {
std::string Cell(uint8_t col, uint8_t row) {
  return std::to_string(col) + "," + std::to_string(row);
}
}  // namespace

// The screen layer's operations, as the key interpreter calls them.
namespace screen {

uint8_t SavedCell[128] = {};

void DrawGlyph(uint8_t col, uint8_t row, uint8_t code, uint8_t colour) {
  RecordedCalls().push_back("glyph " + Cell(col, row) + " " + std::to_string(code) + " " +
                            std::to_string(colour));
}
void DrawCursor(uint8_t col, uint8_t row) {
  RecordedCalls().push_back("cursor " + Cell(col, row));
}
void SaveCell(uint8_t col, uint8_t row) {
  RecordedCalls().push_back("save " + Cell(col, row));
}
void RestoreCell(uint8_t col, uint8_t row) {
  RecordedCalls().push_back("restore " + Cell(col, row));
}
void ClearPage() {
  RecordedCalls().push_back("clear");
}
void ScrollPage() {
  RecordedCalls().push_back("scroll");
}

}  // namespace screen

// The stars come off before every scroll.
namespace effects {
void EraseStars() {
  RecordedCalls().push_back("erase stars");
}
}  // namespace effects
