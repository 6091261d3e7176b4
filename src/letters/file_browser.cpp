// BrowseFiles: one directory at a time in pages of four columns of fifteen names.
#include "letters/file_browser.h"

#include <algorithm>

#include "effects/palette_effects.h"
#include "effects/star_field.h"
#include "letters/browser_listing.h"
#include "letters/letter_keys.h"
#include "platform/pc.h"
#include "screen/regions.h"
#include "screen/screen.h"

namespace letters {

namespace {

constexpr uint8_t kTitleColour = 211;
constexpr uint8_t kDirectoryColour = 203;
constexpr uint8_t kNameColour = 209;
constexpr uint8_t kBarWidth = 112;

struct Place {
  uint8_t column;  // text cell of the name
  uint8_t row;
  uint16_t barX;
  uint16_t barY;
};

Place PlaceOf(int index, int top) {
  const int d = index - top;
  const int c = d / kPageRows;
  const int r = d % kPageRows;
  return Place{static_cast<uint8_t>(20 * c + 4), static_cast<uint8_t>(r + 9),
               static_cast<uint16_t>(160 * c + 24), static_cast<uint16_t>(16 * (r + 9))};
}

void DrawEntry(int index, int top) {
  const shell::DirectoryEntry& entry = BrowserList()[index];
  const Place place = PlaceOf(index, top);
  if (entry.attribute == kPlainDirectory)
    screen::DrawText(place.column, place.row, "<" + EntryName(entry) + ">", kDirectoryColour);
  else
    screen::DrawText(place.column, place.row, EntryName(entry), kNameColour);
}

void DrawPage(const BrowserCursor& cursor) {
  const int end = std::min(cursor.top + kPageEntries, cursor.count);
  for (int i = cursor.top; i < end; ++i) DrawEntry(i, cursor.top);
}

void Highlight(int index, int top) {
  const Place place = PlaceOf(index, top);
  screen::HighlightBar(place.barX, place.barY, kBarWidth);
}

void Unhighlight(int index, int top) {
  const Place place = PlaceOf(index, top);
  screen::UnhighlightBar(place.barX, place.barY, kBarWidth);
}

// The listing of directory, drawn; returns the cursor at the first entry.
BrowserCursor ShowListing(const std::string& directory, std::string_view mask, bool modMode) {
  screen::ClearBelowHeader();
  screen::DrawText(1, 7, "Directory of " + directory + "*." + std::string(mask), kTitleColour);
  BrowserCursor cursor;
  cursor.count = ListDirectory(directory, modMode);
  DrawPage(cursor);
  screen::HighlightBar(24, 144, kBarWidth);
  return cursor;
}

}  // namespace

std::string BrowseFiles(std::string_view mask) {
  const bool modMode = mask == "mod";
  std::string directory = DirectoryOf(pc::DosProgramPath());
  for (;;) {
    BrowserCursor cursor = ShowListing(directory, mask, modMode);
    bool escaped = false;
    for (;;) {
      uint8_t scan = 0;
      uint8_t character = 0;
      effects::NextFrameKey(scan, character);
      if (scan == kScanEsc) escaped = true;
      const int old = cursor.selection;
      switch (MoveSelection(cursor, scan)) {
        case BarChange::kNone:
          break;
        case BarChange::kMove:
          Unhighlight(old, cursor.top);
          Highlight(cursor.selection, cursor.top);
          break;
        case BarChange::kScrollForward:
        case BarChange::kScrollBack:
          screen::ClearPage();
          DrawPage(cursor);
          Highlight(cursor.selection, cursor.top);
          break;
      }
      effects::PulseGlow();
      // Enter on an empty listing has nothing to choose.
      if (escaped || (character == 13 && cursor.count > 0)) break;
    }
    if (escaped) return std::string(kEscapePressed);

    const shell::DirectoryEntry& chosen = BrowserList()[cursor.selection];
    const std::string name = EntryName(chosen);
    if (chosen.attribute == kPlainDirectory && name == "..") {
      directory = ParentDirectory(directory);
    } else if (chosen.attribute == kPlainDirectory) {
      directory = ChildDirectory(directory, name);
    } else {
      std::string path = directory + name;
      if (path.size() > kMaxPathLength) path.resize(kMaxPathLength);
      return path;
    }
  }
}

}  // namespace letters
