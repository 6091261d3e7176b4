#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "assets/builder/default_content.h"
#include "assets/builder/font_transform.h"
#include "assets/builder/glyph_art.h"

namespace qbx {
namespace {

struct Source {
  const char* path;
  const char* package;
};

// Every source face, with the Debian package that installs it (all listed in scripts/setup.sh).
const std::map<std::string, Source>& Sources() {
  static const std::map<std::string, Source> sources = {
      {"vga", {"/usr/share/fonts/pc/Px_IBM_VGA8.ttf", "fonts-pc"}},
      {"cga", {"/usr/share/fonts/pc/Px_IBM_CGA-2y.ttf", "fonts-pc"}},
      {"square", {"/usr/share/fonts/pc/Px_VGA_SquarePx.ttf", "fonts-pc"}},
      {"ami", {"/usr/share/fonts/pc/Px_AMI_BIOS-2y.ttf", "fonts-pc-extra"}},
      {"ati", {"/usr/share/fonts/pc/Px_ATI_8x16.ttf", "fonts-pc-extra"}},
      {"tandy", {"/usr/share/fonts/pc/Px_TandyOld_TV.ttf", "fonts-pc-extra"}},
      {"tandynew", {"/usr/share/fonts/pc/Px_TandyNew_TV.ttf", "fonts-pc-extra"}},
      {"ibm3270", {"/usr/share/fonts/pc/Px_IBM_3270pc.ttf", "fonts-pc-extra"}},
      {"itt", {"/usr/share/fonts/pc/Px_ITT_BIOS-2y.ttf", "fonts-pc-extra"}},
      {"dtk", {"/usr/share/fonts/pc/Px_DTK_BIOS-2y.ttf", "fonts-pc-extra"}},
      {"phoenix", {"/usr/share/fonts/pc/Px_PhoenixEGA_8x16.ttf", "fonts-pc-extra"}},
      {"compaq", {"/usr/share/fonts/pc/Px_CompaqThin_8x16.ttf", "fonts-pc-extra"}},
      {"ps2thin", {"/usr/share/fonts/pc/Px_IBM_PS2thin1.ttf", "fonts-pc-extra"}},
      {"ps2thin3", {"/usr/share/fonts/pc/Px_IBM_PS2thin3.ttf", "fonts-pc-extra"}},
      {"medieval", {"/usr/share/consolefonts/gr737-9x16-medieval.psf.gz", "console-data"}},
      {"ocr", {"/usr/share/fonts/truetype/ocr-a/OCRA.ttf", "fonts-ocr-a"}},
      {"terminus", {"/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf", "fonts-terminus"}},
  };
  return sources;
}

const Font& Face(const std::string& name) {
  static std::map<std::string, Font> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const Source& source = Sources().at(name);
  if (!std::filesystem::exists(source.path)) {
    throw ImportError(std::string(source.path) + " is missing: install the Debian package " +
                      source.package);
  }
  return cache.emplace(name, ImportFontFile(source.path)).first->second;
}

bool IsPlainLetterOrDigit(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

// A face that brings only letters (and digits): those over a PC face that has everything else,
// with its accented letters rebuilt from its own plain ones.
Font LettersOver(const Font& letters, const Font& rest,
                 const std::function<bool(int)>& use = IsPlainLetterOrDigit) {
  return RebuildAccents(Merge(letters, rest, use), rest);
}

Font Segments() {
  Font segments;
  for (int code = 0; code < 128; ++code) {
    if (auto glyph = SegmentGlyph(static_cast<char>(code))) {
      segments.glyphs[static_cast<size_t>(code)] = *glyph;
      segments.present.set(static_cast<size_t>(code));
    }
  }
  return segments;
}

Font Runes() {
  Font runes;
  for (char c = 'A'; c <= 'Z'; ++c) {
    runes.glyphs[static_cast<uint8_t>(c)] = Embolden(*RuneGlyph(c));
    runes.glyphs[static_cast<uint8_t>(c - 'A' + 'a')] = runes.glyphs[static_cast<uint8_t>(c)];
    runes.present.set(static_cast<uint8_t>(c));
    runes.present.set(static_cast<uint8_t>(c - 'A' + 'a'));
  }
  return LettersOver(runes, Face("vga"),
                     [](int code) { return std::isalpha(code) != 0 && code < 0x80; });
}

// Which of the four cell edges a glyph touches: top, bottom, left, right.
int Edges(const Glyph& g) {
  uint8_t columns = 0;
  for (uint8_t row : g) columns |= row;
  int left = 0, right = 0;
  for (uint8_t row : g) left |= (row & 0x80) != 0, right |= (row & 0x01) != 0;
  return (g.front() != 0) | (g.back() != 0) << 1 | left << 2 | right << 3 | (columns == 0) << 4;
}

// Fills every glyph the face left blank (a character it lacks, or one its outline lost at this
// size) from the VGA face, so that every font has all of code page 437.
Font Complete(Font font) {
  const Font& vga = Face("vga");
  for (int code = 1; code < kGlyphCount; ++code) {
    Glyph& glyph = font.glyphs[static_cast<size_t>(code)];
    const bool blank =
        std::all_of(glyph.begin(), glyph.end(), [](uint8_t row) { return row == 0; });
    if (blank && code != 32 && code != 255) glyph = vga.glyphs[static_cast<size_t>(code)];
    // Frame pieces must reach the same cell edges as the PC's, or frames fall apart.
    if (code >= 0xB3 && code <= 0xDF &&
        Edges(glyph) != Edges(vga.glyphs[static_cast<size_t>(code)])) {
      glyph = vga.glyphs[static_cast<size_t>(code)];
    }
  }
  return font;
}

Font Recipe(int slot);

}  // namespace

Font RomFace() {
  return Face("vga");
}

Font DefaultFont(int slot) {
  return Complete(Recipe(slot));
}

namespace {

Font Recipe(int slot) {
  auto change = [](auto fn) { return GlyphChange([fn](const Glyph& g, int) { return fn(g); }); };
  switch (slot) {
    case 0:  // Amb: the AMI BIOS face
      return Face("ami");
    case 1:  // Antique: a serifed television face
      return Face("tandy");
    case 2:  // Blocky: the CGA's double strokes, made heavier still
      return Transform(Face("cga"), change(Embolden));
    case 3:  // Bloody: a bold face that drips
      return Transform(Transform(Face("phoenix"), change(Embolden)), Drip);
    case 4:  // Brush: a slim face drawn with a broad, slanted pen; it reads well at length
      return Transform(Face("compaq"),
                       change([](const Glyph& g) { return EmboldenInside(Slant(g, 12)); }));
    case 5:  // Chunky: strokes thickened both ways
      return Transform(Face("vga"), change(EmboldenTall), Reach::kLettersAndDigits);
    case 6:  // Computer: the VGA ROM face
      return Face("vga");
    case 7:  // F0: the IBM 3270 PC face
      return Face("ibm3270");
    case 8:  // Future: Terminus, a clean technical face
      return Face("terminus");
    case 9:  // Highseas: a sailing slant on a sturdy BIOS face
      return Transform(Face("dtk"), change([](const Glyph& g) { return Slant(g, 12); }));
    case 10:  // King: a heavy serifed BIOS face
      return Face("itt");
    case 11:  // Kool: hollow letters
      return Transform(Face("ps2thin"), change(Hollow), Reach::kLettersAndDigits);
    case 12:  // LCD: fourteen-segment letters and digits, drawn here
      return LettersOver(Segments(), Face("ps2thin"));
    case 13:  // Legend: letters with a shadow
      return Transform(Face("ps2thin3"), change(Shadow), Reach::kLettersAndDigits);
    case 14:  // OCR: OCR-A
      return LettersOver(Face("ocr"), Face("vga"),
                         [](int code) { return code >= 0x21 && code < 0x7F; });
    case 15:  // OldEng: the Latin letters of a medieval console face
      return LettersOver(Face("medieval"), Face("vga"),
                         [](int code) { return std::isalpha(code) != 0 && code < 0x80; });
    case 16:  // Pooter: a terminal's ROM face
      return Face("tandynew");
    case 17:  // Runes: runic shapes for the Latin letters
      return Runes();
    case 18:  // Techtype: square-pixel VGA
      return Face("square");
    case 19:  // XTC: the ATI face, hollowed and emboldened
      return Transform(Face("ati"), change([](const Glyph& g) { return Shadow(Embolden(g)); }),
                       Reach::kLettersAndDigits);
    default:
      throw ImportError("there is no font slot " + std::to_string(slot));
  }
}

}  // namespace

}  // namespace qbx
