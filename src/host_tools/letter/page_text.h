// The letter page as characters: a replay drawn in the code font (every character code a glyph of
// its own) is read back cell by cell, with each cell's ink, and written as UTF-8 text or as HTML.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host_tools {

constexpr int kPageColumns = 80;
constexpr int kPageRows = 16;  // text rows 9-24

// 256 glyphs of 16 rows: row 0 full, row 1 the code's bits, row 2 their complement.
std::vector<uint8_t> CodeFont();

struct PageCell {
  uint8_t code = ' ';
  uint8_t ink = 0;          // 0: a blank cell
  bool unreadable = false;  // ink in no glyph of the code font
};
using PageCells = std::array<PageCell, kPageColumns * kPageRows>;

// Reads text rows 9-24 of VideoMemory drawn in the code font. The cursor's cell shows what the
// page gets back when the cursor moves off it by an arrow key: the saved cell (128 pixels).
PageCells ReadPage(const uint8_t* video, const uint8_t* savedCell);

// The page as UTF-8 lines (code page 437 as Unicode, its pictograms for codes 1-31 and 127, code
// 0 as a blank); trailing blanks and blank lines at the end left out.
std::string PageText(const PageCells& page);

// UTF-8 text with <, >, & and " as HTML's character references.
std::string EscapeHtml(std::string_view utf8);

// The same lines as an HTML page, drawn in font (the letter's own, 4,096 bytes), row under row
// without gaps, each character in its ink (colours: the DAC as the monitor shows it) on the
// page's dark background, or darkened on a light one when the reader's browser prefers a light
// scheme; the characters are in the page as text to select and copy.
std::string PageHtml(const PageCells& page, const std::array<uint32_t, 256>& colours,
                     const std::string& title, const std::vector<uint8_t>& font);

}  // namespace host_tools
