#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <map>
#include <string>

#include "assets/builder/box_pieces.h"
#include "assets/builder/default_content.h"
#include "assets/builder/font_transform.h"
#include "assets/builder/glyph_art.h"
#include "assets/builder/glyph_shape.h"
#include "platform/support/cp437.h"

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
      {"toshiba", {"/usr/share/fonts/pc/Px_ToshibaLCD_8x16.ttf", "fonts-pc-extra"}},
      {"phoenix8", {"/usr/share/fonts/pc/Px_PhoenixEGA_8x8-2y.ttf", "fonts-pc-extra"}},
      {"ati", {"/usr/share/fonts/pc/Px_ATI_8x16.ttf", "fonts-pc-extra"}},
      {"tandy", {"/usr/share/fonts/pc/Px_TandyOld_TV-2y.ttf", "fonts-pc-extra"}},
      {"kaypro", {"/usr/share/fonts/pc/Px_Kaypro2k-2y.ttf", "fonts-pc-extra"}},
      {"ibm3270", {"/usr/share/fonts/pc/Px_IBM_3270pc.ttf", "fonts-pc-extra"}},
      {"itt", {"/usr/share/fonts/pc/Px_ITT_BIOS-2y.ttf", "fonts-pc-extra"}},
      {"ps2thin2", {"/usr/share/fonts/pc/Px_IBM_PS2thin2.ttf", "fonts-pc-extra"}},
      {"phoenix", {"/usr/share/fonts/pc/Px_PhoenixEGA_8x16.ttf", "fonts-pc-extra"}},
      {"compaq", {"/usr/share/fonts/pc/Px_CompaqThin_8x16.ttf", "fonts-pc-extra"}},
      {"ps2thin", {"/usr/share/fonts/pc/Px_IBM_PS2thin1.ttf", "fonts-pc-extra"}},
      {"ps2thin3", {"/usr/share/fonts/pc/Px_IBM_PS2thin3.ttf", "fonts-pc-extra"}},
      {"medieval", {"/usr/share/consolefonts/gr737-9x16-medieval.psf.gz", "console-data"}},
      {"console", {"/usr/share/consolefonts/default8x16.psf.gz", "console-data"}},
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

bool IsBlank(const Glyph& g) {
  return std::all_of(g.begin(), g.end(), [](uint8_t row) { return row == 0; });
}

// Fills every glyph the face left blank from `fill`, a face under the same licence, so that every
// font has all of code page 437. The box, shade and block pieces come all from the face when it
// has a set that joins, else all from `fill`: pieces of two faces meet out of line.
Font Complete(Font font, const Font& fill) {
  bool own_boxes = BoxesJoin(font);
  for (int code = 0xB0; code <= 0xDF; ++code)
    own_boxes = own_boxes && font.present[static_cast<size_t>(code)];
  for (int code = 1; code < kGlyphCount; ++code) {
    const auto c = static_cast<size_t>(code);
    const bool blank = IsBlank(font.glyphs[c]) && code != 32 && code != 255;
    if (blank || (IsBoxCode(code) && !own_boxes)) {
      font.glyphs[c] = fill.glyphs[c];
      font.present[c] = fill.present[c];
    }
  }
  // The three shades rise in ink, light to dark, or all three come from `fill`.
  auto ink = [&font](int code) {
    int n = 0;
    for (uint8_t row : font.glyphs[static_cast<size_t>(code)]) n += std::popcount(row);
    return n;
  };
  if (!(ink(0xB0) < ink(0xB1) && ink(0xB1) < ink(0xB2))) {
    for (int code = 0xB0; code <= 0xB2; ++code)
      font.glyphs[static_cast<size_t>(code)] = fill.glyphs[static_cast<size_t>(code)];
  }
  return MendAccents(font, fill);
}

// A PC face completed from the VGA face, under the same licence.
Font Pc(const std::string& name) {
  return Complete(Face(name), Face("vga"));
}

// A face that brings only letters (and digits): those over a face that has everything else,
// with its accented letters rebuilt from its own plain ones.
Font LettersOver(const Font& letters, const Font& rest,
                 const std::function<bool(int)>& use = IsPlainLetterOrDigit) {
  return RebuildAccents(Complete(Merge(letters, rest, use), rest), rest);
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
    runes.glyphs[static_cast<uint8_t>(c)] = Thicken(*RuneGlyph(c));
    runes.glyphs[static_cast<uint8_t>(c - 'A' + 'a')] = runes.glyphs[static_cast<uint8_t>(c)];
    runes.present.set(static_cast<uint8_t>(c));
    runes.present.set(static_cast<uint8_t>(c - 'A' + 'a'));
  }
  return LettersOver(runes, Face("vga"),
                     [](int code) { return std::isalpha(code) != 0 && code < 0x80; });
}

// Letters and figures of code page 437: ASCII, accented, Greek and the ligatures.
bool IsLetterLike(int code) {
  return IsPlainLetterOrDigit(code) ||
         platform::Cp437BaseLetter(static_cast<uint8_t>(code)).has_value() || code == 0x91 ||
         code == 0x92 || code == 0x9C || (code >= 0xE0 && code <= 0xEE);
}

// The medieval console face is laid out in code page 737: its ASCII, pictographs and box pieces
// sit where code page 437 has them, its Greek letters are moved there, and the rest comes from
// a console face under the same licence.
Font OldEnglish() {
  const Font& medieval = Face("medieval");
  // Code page 437's Greek letters and their places in code page 737.
  constexpr std::array<std::pair<int, int>, 13> kGreek = {{{0xE0, 0x98},
                                                           {0xE2, 0x82},
                                                           {0xE3, 0xA7},
                                                           {0xE4, 0x91},
                                                           {0xE5, 0xA9},
                                                           {0xE6, 0xA3},
                                                           {0xE7, 0xAB},
                                                           {0xE8, 0x94},
                                                           {0xE9, 0x87},
                                                           {0xEA, 0x97},
                                                           {0xEB, 0x9B},
                                                           {0xED, 0xAD},
                                                           {0xEE, 0x9C}}};
  Font letters = medieval;
  for (auto [to, from] : kGreek) {
    letters.glyphs[static_cast<size_t>(to)] = medieval.glyphs[static_cast<size_t>(from)];
  }
  // Its T, a C with a stroke inside, is drawn again as a bar on a stem.
  letters.glyphs['T'] = DrawnGlyph({".######.", "#..##..#", "...##...", "...##...", "...##...",
                                    "...##...", "...##...", "...##..#", "....###."},
                                   3);
  return LettersOver(letters, Face("console"), [](int code) {
    return code < 0x80 || IsBoxCode(code) ||
           (code >= 0xE0 && code <= 0xEE && code != 0xE1 && code != 0xEC);
  });
}

Font WithGlyph(Font font, int code, const Glyph& glyph) {
  font.glyphs[static_cast<size_t>(code)] = glyph;
  return font;
}

// The rows the face's capitals stand on, from its H.
RowSpan CapitalRows(const Font& font) {
  return InkRows(font.glyphs['H']);
}

// Figures as tall as the capitals, for a face whose short 8 would read as an a.
Font WithFiguresAtCapitalHeight(Font font) {
  const RowSpan caps = CapitalRows(font);
  for (int code = '0'; code <= '9'; ++code)
    font.glyphs[static_cast<size_t>(code)] =
        Refit(font.glyphs[static_cast<size_t>(code)], caps.top, caps.bottom);
  return font;
}

// The small letters drawn as capitals the height of the face's x, on its baseline; the accented
// small letters rebuilt on them with the face's own accents.
Font SmallCapitals(const Font& face) {
  Font out = face;
  const RowSpan x_height = InkRows(face.glyphs['x']);
  for (int code = 'a'; code <= 'z'; ++code) {
    out.glyphs[static_cast<size_t>(code)] =
        Refit(face.glyphs[static_cast<size_t>(code - 'a' + 'A')], x_height.top, x_height.bottom);
  }
  const Font rebuilt = RebuildAccents(out, face);
  for (int code = 0x80; code < kGlyphCount; ++code) {
    const auto base = platform::Cp437BaseLetter(static_cast<uint8_t>(code));
    if (base && std::islower(*base))
      out.glyphs[static_cast<size_t>(code)] = rebuilt.glyphs[static_cast<size_t>(code)];
  }
  return out;
}

// OCR-A rasterised into the cell puts some capitals a row higher or lower than the others: each
// is set on the rows most of them share.
Font OcrA() {
  Font ocr = Face("ocr");
  std::map<std::pair<int, int>, int> spans;
  for (int code = 'A'; code <= 'Z'; ++code) {
    const RowSpan rows = InkRows(ocr.glyphs[static_cast<size_t>(code)]);
    ++spans[{rows.top, rows.bottom}];
  }
  const auto common = std::max_element(spans.begin(), spans.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
  for (int code = 'A'; code <= 'Z'; ++code) {
    Glyph& g = ocr.glyphs[static_cast<size_t>(code)];
    if (code != 'Q') g = Refit(g, common.first, common.second);  // Q's tail goes lower
  }
  return ocr;
}

// A glyph narrowed to `width` and leaned (see Lean) inside columns 0-6, the last left free so
// that letters do not touch. The pictographs (smileys, suits, arrows, the house) are pictures,
// not letters: they keep their width and stand upright.
Glyph Slanted(const Glyph& g, int code, int width, int direction, int rows_per_step) {
  if (code < 0x20 || code == 0x7F) return g;
  return Lean(Narrow(g, width), direction, kGlyphWidth - 2, rows_per_step);
}

GlyphChange Each(Glyph (*fn)(const Glyph&)) {
  return [fn](const Glyph& g, int) { return fn(g); };
}

Font Future() {
  const Font terminus = Complete(Face("terminus"), Face("terminus"));
  return RebuildAccents(Transform(terminus, Each([](const Glyph& g) {
                                    return Thicken(ThickenDown(SquareCorners(g)));
                                  })),
                        terminus);
}

}  // namespace

Font RomFace() {
  return Face("vga");
}

Font DefaultFont(int slot) {
  switch (slot) {
    case 0:  // Amb: the face of a laptop's amber plasma screen
      return Pc("toshiba");
    case 1:  // Antique: a slab-serifed television face of the early eighties
      return Pc("tandy");
    case 2:  // Blocky: the CGA's double strokes, made heavier still and squared off
      return Transform(Pc("cga"), Each([](const Glyph& g) { return Thicken(SquareCorners(g)); }));
    case 3:  // Bloody: a bold face that drips
      return Transform(Transform(Pc("phoenix"), Each([](const Glyph& g) { return Thicken(g); })),
                       Drip);
    case 4:  // Brush: a slim face drawn with a broad pen, slanted; it reads well at length
      return Transform(Pc("compaq"), [](const Glyph& g, int code) {
        return Thicken(Slanted(g, code, 5, 1, 6), 6);
      });
    case 5:  // Chunky: its strokes thickened downwards twice, slabs of ink
      return Transform(Pc("phoenix8"),
                       Each([](const Glyph& g) { return ThickenDown(ThickenDown(g)); }));
    case 6:  // Computer: the VGA ROM face
      return Face("vga");
    case 7:  // F0: the IBM 3270 PC face, its fourteen-row cell stretched to the sixteen rows
      return Transform(Pc("ibm3270"), Each([](const Glyph& g) { return Stretch(g, 1, 14); }));
    case 8:  // Future: Terminus's own 8 x 16 bitmaps made heavy and square, a display's face;
             // its accents stay thin, where two heavy ones would look alike
      return Future();
    case 9:  // Highseas: a thin face leaning into the wind, further than Brush
      // Its l, a stem on a full foot, would read as a bracket leaned: the foot turns right.
      return Transform(WithGlyph(WithFiguresAtCapitalHeight(Pc("ps2thin2")), 'l',
                                 DrawnGlyph({"..##", "...#", "...#", "...#", "...#", "...#", "...#",
                                             "...#", "...#", "....##"},
                                            2)),
                       [](const Glyph& g, int code) { return Slanted(g, code, 6, 1, 4); });
    case 10:  // King: a BIOS face in the capitals and small capitals of a royal proclamation,
              // with serifs
      return Transform(SmallCapitals(Pc("itt")), [](const Glyph& g, int code) {
        // Serifs belong to letters and figures; on punctuation they would read as crosses.
        return IsLetterLike(code) ? Serifs(g) : g;
      });
    case 11:  // Kool: a thin face leaning back, at ease
      return Transform(Pc("ps2thin"),
                       [](const Glyph& g, int code) { return Slanted(g, code, 6, -1, 6); });
    case 12:  // LCD: fourteen-segment letters and digits, drawn here
      return LettersOver(Segments(), Pc("ps2thin"));
    case 13:  // Legend: letters with a shadow
      return Transform(Pc("ps2thin3"), Each(Shadow));
    case 14:  // OCR: OCR-A, the rest from a face of its thin strokes
      return LettersOver(OcrA(), Pc("ps2thin"),
                         [](int code) { return code >= 0x21 && code < 0x7F; });
    case 15:  // OldEng: a medieval console face
      return OldEnglish();
    case 16:  // Pooter: a home computer's ROM face
      return Pc("kaypro");
    case 17:  // Runes: runic shapes for the Latin letters
      return Runes();
    case 18:  // Techtype: square-pixel VGA, its m given the middle stem it merges away
      return WithGlyph(
          Pc("square"), 'm',
          DrawnGlyph({"#######", "##.#.##", "##.#.##", "##.#.##", "##.#.##", "##.#.##"}, 6));
    case 19:  // XTC: the ATI face, emboldened and shadowed
      return Transform(Pc("ati"), Each([](const Glyph& g) { return Shadow(ThickenDown(g)); }));
    default:
      throw ImportError("there is no font slot " + std::to_string(slot));
  }
}

}  // namespace qbx
