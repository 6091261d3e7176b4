// The key interpreter of the letter page.
#include "letters/letter_keys.h"

#include <cstring>

#include "effects/star_field.h"
#include "screen/regions.h"
#include "screen/screen.h"

namespace letters {

namespace {

constexpr uint8_t kBlank = 32;

// Cell operations take unsigned bytes; a column of 80 or a row of 25 is passed on unchanged
// (the screen layer addresses linearly, so such cells land just past the visible ones).
uint8_t Cell(int8_t value) {
  return static_cast<uint8_t>(value);
}

}  // namespace

uint8_t InkForScanCode(uint8_t scan) {
  switch (scan) {
    case 59:
      return 201;
    case 60:
      return 202;
    case 61:
      return 203;
    case 62:
      return 204;
    case 63:
      return 205;
    case 64:
      return 215;  // F6 gives back the starting ink
    case 65:
      return 207;
    case 66:
      return 208;
    case 67:
      return 209;
    case 68:
      return 210;
    case 133:
      return 211;
    case 134:
      return 212;
    default:
      return 0;
  }
}

PenStep MovePen(PenState& pen, uint8_t scan, uint8_t character, bool draw) {
  PenStep step;
  // Key step.
  if (const uint8_t ink = InkForScanCode(scan); ink != 0) {
    pen.ink = ink;
    draw = false;
  } else {
    switch (scan) {
      case kScanEsc:
        step.escape = true;
        draw = false;
        break;
      case kScanBackspace:
        --pen.column;
        character = kBlank;
        break;
      case kScanTab:
        pen.column = static_cast<int8_t>(pen.column + 5);
        draw = false;
        break;
      case kScanEnter:
        pen.column = 0;
        ++pen.row;
        draw = false;
        break;
      case kScanHome:
        step.clearPage = true;
        pen.column = 0;
        pen.row = kPageFirstRow;
        draw = false;
        break;
      case kScanUp:
        pen.previousRow = pen.row;
        --pen.row;
        draw = false;
        break;
      case kScanDown:
        pen.previousRow = pen.row;
        ++pen.row;
        draw = false;
        break;
      case kScanLeft:
        pen.previousColumn = pen.column;
        --pen.column;
        draw = false;
        break;
      case kScanRight:
        pen.previousColumn = pen.column;
        ++pen.column;
        draw = false;
        break;
      default:
        break;
    }
  }

  if (pen.column > kPageLastColumn) {
    pen.column = 0;
    ++pen.row;
  }
  if (pen.column < 0) {
    pen.column = kPageLastColumn;
    --pen.row;
  }
  if (pen.row > kPageLastRow) {
    step.scroll = true;
    pen.row = kPageLastRow;
    pen.previousRow = kPageLastRow - 1;  // the old cursor cell moves up with the page
  }
  if (pen.row < kPageFirstRow) pen.row = kPageFirstRow;
  step.draw = draw;
  step.character = character;
  return step;
}

bool ApplyKeyEvent(PenState& pen, uint8_t scan, uint8_t character, bool draw) {
  const PenStep step = MovePen(pen, scan, character, draw);
  if (step.clearPage) screen::ClearPage();
  if (step.scroll) {
    effects::EraseStars();  // no star pixel is carried along with the page
    screen::ScrollPage();
  }
  draw = step.draw;
  character = step.character;

  if (draw) screen::DrawGlyph(Cell(pen.column), Cell(pen.row), character, pen.ink);

  // Cursor step.
  switch (scan) {
    case kScanBackspace:
    case kScanTab:
    case kScanEnter:
      screen::DrawCursor(Cell(pen.column), Cell(pen.row));
      screen::DrawGlyph(Cell(pen.previousColumn), Cell(pen.previousRow), kBlank, 0);
      break;
    case kScanHome:
      screen::DrawCursor(Cell(pen.column), Cell(pen.row));
      break;
    case kScanUp:
    case kScanDown:
      screen::RestoreCell(Cell(pen.column), Cell(pen.previousRow));
      screen::SaveCell(Cell(pen.column), Cell(pen.row));
      screen::DrawCursor(Cell(pen.column), Cell(pen.row));
      break;
    case kScanLeft:
    case kScanRight:
      screen::RestoreCell(Cell(pen.previousColumn), Cell(pen.previousRow));
      screen::SaveCell(Cell(pen.column), Cell(pen.row));
      screen::DrawCursor(Cell(pen.column), Cell(pen.row));
      break;
    default:
      if (draw) {
        ++pen.column;
        if (pen.column > kPageLastColumn) {
          // The column stays 80 until the next call wraps it; the cursor already shows where
          // the next character will go.
          screen::SaveCell(0, Cell(static_cast<int8_t>(pen.row + 1)));
          screen::DrawCursor(0, Cell(static_cast<int8_t>(pen.row + 1)));
        } else {
          screen::SaveCell(Cell(pen.column), Cell(pen.row));
          screen::DrawCursor(Cell(pen.column), Cell(pen.row));
        }
      }
      break;
  }

  pen.previousColumn = pen.column;
  pen.previousRow = pen.row;
  return step.escape;
}

void StartLetterPage(PenState& pen) {
  std::memset(screen::SavedCell, 0, sizeof screen::SavedCell);
  pen = PenState{};
  screen::DrawCursor(0, Cell(kPageFirstRow));
}

bool ReplayKeyEvent(PenState& pen, uint8_t scan, uint8_t character) {
  const bool escape = ApplyKeyEvent(pen, scan, character, true);
  ApplyKeyEvent(pen, 0, 0, false);
  return escape;
}

}  // namespace letters
