// Reading the page drawn in the code font, and writing it as text and as HTML.
#include "host_tools/letter/page_text.h"

#include <algorithm>
#include <cstdio>

#include "host_tools/letter/glyph_sheet.h"
#include "host_tools/letter/letter_web_page.h"
#include "platform/support/cp437.h"

namespace host_tools {

namespace {

constexpr int kFirstPageRow = 9;
constexpr int kScreenWidth = 640;
constexpr uint8_t kCursorColour = 200;
constexpr uint8_t kFirstInk = 201, kLastInk = 215;

bool Ink(uint8_t colour) {
  return colour >= kFirstInk && colour <= kLastInk;
}

// The cell from its 128 pixels, row by row.
PageCell ReadCell(const uint8_t* pixels, int rowStride) {
  uint8_t rows[16] = {};
  PageCell cell;
  for (int r = 0; r < 16; ++r) {
    for (int j = 0; j < 8; ++j) {
      const uint8_t colour = pixels[r * rowStride + j];
      if (!Ink(colour)) continue;
      rows[r] |= static_cast<uint8_t>(0x80 >> j);
      cell.ink = colour;
    }
  }
  if (cell.ink == 0) return cell;  // blank
  const bool rest = std::any_of(rows + 3, rows + 16, [](uint8_t bits) { return bits != 0; });
  if (rows[0] != 0xFF || rows[2] != static_cast<uint8_t>(~rows[1]) || rest) {
    cell.unreadable = true;
    return cell;
  }
  cell.code = rows[1];
  return cell;
}

char32_t CharacterOf(const PageCell& cell) {
  if (cell.unreadable) return 0xFFFD;
  if (cell.ink == 0 || cell.code == 0) return ' ';
  return platform::Cp437Glyph(cell.code);
}

bool BlankCell(const PageCell& cell) {
  return CharacterOf(cell) == ' ';
}

// Columns of row r up to its last non-blank cell.
int UsedColumns(const PageCells& page, int r) {
  int used = kPageColumns;
  while (used > 0 && BlankCell(page[r * kPageColumns + used - 1])) --used;
  return used;
}

// Rows up to the last one that is not blank.
int UsedRows(const PageCells& page) {
  int used = kPageRows;
  while (used > 0 && UsedColumns(page, used - 1) == 0) --used;
  return used;
}

void AppendEscaped(std::string& out, char32_t c) {
  if (c == '<')
    out += "&lt;";
  else if (c == '>')
    out += "&gt;";
  else if (c == '&')
    out += "&amp;";
  else
    platform::AppendUtf8(out, c);
}

std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
  return text;
}

// The colour with its HSL lightness mirrored about one half, hue and chroma kept (each channel
// moves by 1 - 2 x lightness): white becomes black, the bright inks their dark counterparts.
uint32_t Darkened(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const int shift = 255 - (std::max({r, g, b}) + std::min({r, g, b}));
  if (shift >= 0) return rgb;  // dark enough on a light page already
  auto channel = [shift](int c) { return static_cast<uint32_t>(std::clamp(c + shift, 0, 255)); };
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}

}  // namespace

std::vector<uint8_t> CodeFont() {
  std::vector<uint8_t> font(256 * 16, 0);
  for (int code = 0; code < 256; ++code) {
    font[16 * code] = 0xFF;
    font[16 * code + 1] = static_cast<uint8_t>(code);
    font[16 * code + 2] = static_cast<uint8_t>(~code);
  }
  return font;
}

PageCells ReadPage(const uint8_t* video, const uint8_t* savedCell) {
  PageCells page;
  for (int r = 0; r < kPageRows; ++r) {
    for (int c = 0; c < kPageColumns; ++c) {
      const uint8_t* pixels = video + (16 * (r + kFirstPageRow)) * kScreenWidth + 8 * c;
      bool cursor = false;
      for (int y = 0; y < 16 && !cursor; ++y)
        cursor = std::find(pixels + y * kScreenWidth, pixels + y * kScreenWidth + 8,
                           kCursorColour) != pixels + y * kScreenWidth + 8;
      page[r * kPageColumns + c] = cursor ? ReadCell(savedCell, 8) : ReadCell(pixels, kScreenWidth);
    }
  }
  return page;
}

std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '<' || c == '>' || c == '&' || c == '"')
      out += c == '"' ? "&quot;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;";
    else
      out += c;  // already UTF-8
  }
  return out;
}

std::string PageText(const PageCells& page) {
  std::string out;
  const int rows = UsedRows(page);
  for (int r = 0; r < rows; ++r) {
    const int used = UsedColumns(page, r);
    for (int c = 0; c < used; ++c)
      platform::AppendUtf8(out, CharacterOf(page[r * kPageColumns + c]));
    out += '\n';
  }
  return out;
}

std::string PageHtml(const PageCells& page, const std::array<uint32_t, 256>& colours,
                     const std::string& title, const std::vector<uint8_t>& font) {
  // One band of the glyph sheet for each ink used on the page's own background, and one for its
  // darkened form on a light page.
  constexpr uint32_t kLightPage = 0xFBFAF5;
  std::vector<GlyphBand> bands;
  int band[256] = {};
  for (const PageCell& cell : page)
    if (cell.ink != 0 && band[cell.ink] == 0) {
      band[cell.ink] = static_cast<int>(bands.size()) + 1;
      bands.push_back({colours[cell.ink], colours[0]});
      bands.push_back({Darkened(colours[cell.ink]), kLightPage});
    }
  const std::vector<uint8_t> sheet = GlyphSheetPng(font, bands);
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  out += EscapeHtml(title);
  out += "</title>\n<style>\n";
  out += "body { background: " + Hex(colours[0]) + "; margin: 2em; }\n";
  // Rows of 8 x 16 cells without gaps, each cell its glyph from the sheet in its ink, doubled
  // with whole pixels; the characters themselves are there, unseen, to select and copy.
  out += ".page { zoom: 2; image-rendering: pixelated; }\n";
  out += ".row { height: 16px; white-space: pre; overflow: hidden; }\n";
  out +=
      ".row span { display: inline-block; width: 8px; height: 16px; overflow: hidden; "
      "vertical-align: top; color: transparent; font: 13px/16px monospace; }\n";
  out += ".row span[class] { background: url(data:image/png;base64," + Base64(sheet) +
         ") var(--x) calc(var(--y) + var(--band)); }\n";
  for (int ink = 0; ink < 256; ++ink)
    if (band[ink] != 0)
      out += ".i" + std::to_string(ink) + " { --band: -" +
             std::to_string((band[ink] - 1) * kBandHeight) + "px; }\n";
  out += "@media (prefers-color-scheme: light) {\n";
  out += "  body { background: #fbfaf5; }\n";
  for (int ink = 0; ink < 256; ++ink)
    if (band[ink] != 0)
      out += "  .i" + std::to_string(ink) + " { --band: -" +
             std::to_string(band[ink] * kBandHeight) + "px; }\n";
  out += "}\n</style>\n</head>\n<body>\n<div class=\"page\">\n";
  const int rows = UsedRows(page);
  for (int r = 0; r < rows; ++r) {
    out += "<div class=\"row\">";
    const int usedColumns = UsedColumns(page, r);
    for (int c = 0; c < usedColumns; ++c) {
      const PageCell& cell = page[r * kPageColumns + c];
      if (cell.ink == 0 || cell.unreadable) {
        out += "<span>";
      } else {
        out += "<span class=\"i" + std::to_string(cell.ink) + "\" style=\"--x: -" +
               std::to_string(8 * (cell.code % 16)) + "px; --y: -" +
               std::to_string(16 * (cell.code / 16)) + "px\">";
      }
      AppendEscaped(out, CharacterOf(cell));
      out += "</span>";
    }
    out += "</div>\n";
  }
  out += "</div>\n</body>\n</html>\n";
  return out;
}

}  // namespace host_tools
