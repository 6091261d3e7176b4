#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "assets/builder/font.h"
#include "platform/support/cp437.h"

namespace qbx {
namespace {

// Look-alike characters a face may have where it lacks the exact one of code page 437.
const std::map<uint8_t, std::vector<char32_t>>& Aliases() {
  static const std::map<uint8_t, std::vector<char32_t>> aliases = {
      {0xE1, {0x03B2}},         {0xE4, {0x2211}}, {0xE6, {0x03BC}}, {0xEA, {0x2126}},
      {0xED, {0x03D5, 0x2205}}, {0xEE, {0x2208}}, {0xF9, {0x2022}}, {0xFA, {0x2219}},
      {0xFF, {0x0020}},         {0x07, {0x2219}}, {0xFE, {0x25AA}}, {0x10, {0x25B6}},
      {0x11, {0x25C0}}};
  return aliases;
}

// A source bitmap in any size: rows of bits, bit 7 of byte 0 the leftmost pixel.
struct SourceGlyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;  // height rows of (width + 7) / 8 bytes

  bool Pixel(int x, int y) const {
    const int stride = (width + 7) / 8;
    return (bits[static_cast<size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1;
  }
};

// Copies `src` into an 8 x 16 cell with its top-left pixel at (left, top); what falls outside the
// cell is cut off.
Glyph Place(const SourceGlyph& src, int left, int top) {
  Glyph glyph{};
  for (int y = 0; y < src.height; ++y) {
    const int row = top + y;
    if (row < 0 || row >= kGlyphHeight) continue;
    for (int x = 0; x < src.width; ++x) {
      const int column = left + x;
      if (column < 0 || column >= kGlyphWidth || !src.Pixel(x, y)) continue;
      glyph[static_cast<size_t>(row)] |= static_cast<uint8_t>(0x80 >> column);
    }
  }
  return glyph;
}

// A cell-sized bitmap font (PSF) fitted into 8 x 16: heights of 8 or less are doubled, the rest
// centred; widths above 8 keep their left eight columns, narrower ones are centred.
Glyph FitCell(SourceGlyph src) {
  if (src.height <= kGlyphHeight / 2) {
    SourceGlyph doubled{src.width, src.height * 2, {}};
    const size_t stride = static_cast<size_t>((src.width + 7) / 8);
    for (int y = 0; y < doubled.height; ++y) {
      const auto begin = src.bits.begin() + static_cast<std::ptrdiff_t>((y / 2) * stride);
      doubled.bits.insert(doubled.bits.end(), begin, begin + static_cast<std::ptrdiff_t>(stride));
    }
    src = std::move(doubled);
  }
  const int left = src.width < kGlyphWidth ? (kGlyphWidth - src.width) / 2 : 0;
  const int top = (kGlyphHeight - src.height) / 2;
  return Place(src, left, top);
}

// Assigns glyphs to PC codes: each glyph's characters in order, the first glyph to claim a code
// keeps it; codes still empty then try their look-alikes.
void AssignByUnicode(Font& font, const std::vector<Glyph>& glyphs,
                     const std::vector<std::vector<char32_t>>& chars) {
  std::map<char32_t, size_t> by_char;
  for (size_t i = 0; i < chars.size(); ++i) {
    for (char32_t ch : chars[i]) by_char.emplace(ch, i);
  }
  for (int code = 0; code < kGlyphCount; ++code) {
    std::vector<char32_t> wanted = {platform::Cp437Glyph(static_cast<uint8_t>(code))};
    if (auto it = Aliases().find(static_cast<uint8_t>(code)); it != Aliases().end()) {
      wanted.insert(wanted.end(), it->second.begin(), it->second.end());
    }
    if (code == 0) continue;  // NUL shows nothing; a face's glyph 0 is its "missing" box
    for (char32_t ch : wanted) {
      if (auto it = by_char.find(ch); it != by_char.end() && it->second < glyphs.size()) {
        font.glyphs[static_cast<size_t>(code)] = glyphs[it->second];
        font.present.set(static_cast<size_t>(code));
        break;
      }
    }
  }
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
         static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

Font FromCells(const std::vector<SourceGlyph>& cells,
               const std::optional<std::vector<std::vector<char32_t>>>& chars) {
  std::vector<Glyph> glyphs;
  glyphs.reserve(cells.size());
  for (const SourceGlyph& cell : cells) glyphs.push_back(FitCell(cell));
  Font font;
  if (chars) {
    AssignByUnicode(font, glyphs, *chars);
  } else {
    for (size_t code = 0; code < std::min<size_t>(glyphs.size(), kGlyphCount); ++code) {
      font.glyphs[code] = glyphs[code];
      font.present.set(code);
    }
  }
  return font;
}

Font ImportPsf1(const std::vector<uint8_t>& d, const std::string& name) {
  if (d.size() < 4) throw ImportError(name + ": PSF header cut short");
  const uint8_t mode = d[2];
  const int height = d[3];
  const size_t count = (mode & 0x01) ? 512 : 256;
  if (height == 0) throw ImportError(name + ": PSF glyphs of height 0");
  const size_t glyph_end = 4 + count * static_cast<size_t>(height);
  if (d.size() < glyph_end) throw ImportError(name + ": PSF glyph data cut short");
  std::vector<SourceGlyph> cells(count);
  for (size_t i = 0; i < count; ++i) {
    const auto begin = d.begin() + static_cast<std::ptrdiff_t>(4 + i * static_cast<size_t>(height));
    cells[i] = {8, height, std::vector<uint8_t>(begin, begin + height)};
  }
  std::optional<std::vector<std::vector<char32_t>>> chars;
  if (mode & 0x06) {
    chars.emplace(count);
    size_t at = glyph_end;
    for (size_t i = 0; i < count && at + 1 < d.size(); ++i) {
      bool in_sequence = false;
      while (at + 1 < d.size()) {
        const uint16_t unit = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
        at += 2;
        if (unit == 0xFFFF) break;
        if (unit == 0xFFFE)
          in_sequence = true;
        else if (!in_sequence)
          (*chars)[i].push_back(unit);
      }
    }
  }
  return FromCells(cells, chars);
}

Font ImportPsf2(const std::vector<uint8_t>& d, const std::string& name) {
  if (d.size() < 32) throw ImportError(name + ": PSF2 header cut short");
  const uint32_t header = Le32(d, 8), flags = Le32(d, 12), count = Le32(d, 16);
  const uint32_t charsize = Le32(d, 20), height = Le32(d, 24), width = Le32(d, 28);
  const uint64_t stride = (static_cast<uint64_t>(width) + 7) / 8;
  if (width == 0 || height == 0 || width > 64 || height > 64 || count == 0 || count > 65536 ||
      charsize != stride * height) {
    throw ImportError(name + ": PSF2 header gives impossible glyph sizes");
  }
  const uint64_t glyph_end = static_cast<uint64_t>(header) + uint64_t{count} * charsize;
  if (header < 32 || d.size() < glyph_end) throw ImportError(name + ": PSF2 glyph data cut short");
  std::vector<SourceGlyph> cells(count);
  for (size_t i = 0; i < count; ++i) {
    const auto begin = d.begin() + static_cast<std::ptrdiff_t>(header + i * charsize);
    cells[i] = {static_cast<int>(width), static_cast<int>(height),
                std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(charsize))};
  }
  std::optional<std::vector<std::vector<char32_t>>> chars;
  if (flags & 0x01) {
    chars.emplace(count);
    const std::string_view table(reinterpret_cast<const char*>(d.data()), d.size());
    size_t at = static_cast<size_t>(glyph_end);
    for (size_t i = 0; i < count && at < d.size(); ++i) {
      bool in_sequence = false;
      while (at < d.size()) {
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        const char32_t ch = platform::NextUtf8(table, at);
        if (!in_sequence) (*chars)[i].push_back(ch);
      }
    }
  }
  return FromCells(cells, chars);
}

std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& packed, const std::string& name) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw ImportError(name + ": zlib failed");
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk(65536);
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk.begin(), chunk.end() - stream.avail_out);
    if (out.size() > (64u << 20)) status = Z_MEM_ERROR;  // no font is that large
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw ImportError(name + ": damaged gzip data");
  return out;
}

}  // namespace

std::array<uint8_t, kFontBytes> Font::Bytes() const {
  std::array<uint8_t, kFontBytes> bytes{};
  for (size_t c = 0; c < kGlyphCount; ++c) {
    std::copy(glyphs[c].begin(), glyphs[c].end(), bytes.begin() + c * kGlyphHeight);
  }
  return bytes;
}

Font Font::FromBytes(const uint8_t* bytes) {
  Font font;
  for (size_t c = 0; c < kGlyphCount; ++c) {
    std::copy(bytes + c * kGlyphHeight, bytes + (c + 1) * kGlyphHeight, font.glyphs[c].begin());
  }
  font.present.set();
  return font;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImportError(path.string() + ": cannot open");
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B) return Gunzip(data, path.string());
  return data;
}

Font ImportPsf(const std::vector<uint8_t>& data, const std::string& name) {
  if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) return ImportPsf1(data, name);
  if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
      data[3] == 0x86) {
    return ImportPsf2(data, name);
  }
  throw ImportError(name + ": not a PSF font");
}

Font ImportBdf(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  int ascent = -1, descent = -1, box_w = 8, box_h = 16, box_y = 0;
  bool unicode = false;
  std::vector<Glyph> glyphs;
  std::vector<std::vector<char32_t>> chars;
  std::vector<std::pair<int, Glyph>> by_code;
  bool started = false;
  auto baseline = [&] {
    const int a = ascent >= 0 ? ascent : box_h + box_y;
    const int d = descent >= 0 ? descent : -box_y;
    return (kGlyphHeight - (a + d)) / 2 + a;
  };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "STARTFONT")
      started = true;
    else if (key == "FONTBOUNDINGBOX") {
      int x = 0;
      words >> box_w >> box_h >> x >> box_y;
    } else if (key == "FONT_ASCENT")
      words >> ascent;
    else if (key == "FONT_DESCENT")
      words >> descent;
    else if (key == "CHARSET_REGISTRY") {
      std::string value;
      words >> value;
      unicode = value.find("10646") != std::string::npos || value.find("8859") != std::string::npos;
    } else if (key == "STARTCHAR") {
      long encoding = -1;
      int w = 0, h = 0, xo = 0, yo = 0;
      bool have_bbx = false;
      SourceGlyph src;
      while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string field;
        fields >> field;
        if (field == "ENCODING")
          fields >> encoding;
        else if (field == "BBX") {
          fields >> w >> h >> xo >> yo;
          have_bbx = !fields.fail() && w > 0 && h > 0 && w <= 64 && h <= 64;
        } else if (field == "BITMAP") {
          if (!have_bbx) throw ImportError(name + ": BDF glyph without a usable BBX");
          src = {w, h, {}};
          const size_t stride = static_cast<size_t>((w + 7) / 8);
          for (int row = 0; row < h; ++row) {
            if (!std::getline(in, line)) throw ImportError(name + ": BDF bitmap cut short");
            for (size_t b = 0; b < stride; ++b) {
              unsigned value = 0;
              if (2 * b + 2 <= line.size()) {
                std::istringstream hex(line.substr(2 * b, 2));
                hex >> std::hex >> value;
              }
              src.bits.push_back(static_cast<uint8_t>(value));
            }
          }
        } else if (field == "ENDCHAR")
          break;
      }
      if (!have_bbx || src.bits.empty() || encoding < 0) continue;
      const int left = xo + (box_w < kGlyphWidth ? (kGlyphWidth - box_w) / 2 : 0);
      const Glyph glyph = Place(src, left, baseline() - (yo + h));
      if (unicode) {
        glyphs.push_back(glyph);
        chars.push_back({static_cast<char32_t>(encoding)});
      } else if (encoding < kGlyphCount) {
        by_code.emplace_back(static_cast<int>(encoding), glyph);
      }
    }
  }
  if (!started) throw ImportError(name + ": not a BDF font");
  Font font;
  if (unicode) AssignByUnicode(font, glyphs, chars);
  for (const auto& [code, glyph] : by_code) {
    font.glyphs[static_cast<size_t>(code)] = glyph;
    font.present.set(static_cast<size_t>(code));
  }
  return font;
}

Font ImportOutline(const std::filesystem::path& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw ImportError("FreeType failed to start");
  struct Closer {
    FT_Library lib;
    ~Closer() { FT_Done_FreeType(lib); }
  } closer{library};
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || !FT_IS_SCALABLE(face)) {
    throw ImportError(path.string() + ": not a font FreeType can scale");
  }
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    throw ImportError(path.string() + ": face without a Unicode character map");
  }
  // The largest size in quarter pixels at which the face fits the cell.
  auto fits = [&](FT_F26Dot6 size) {
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return false;
    const FT_Size_Metrics& m = face->size->metrics;
    if (m.ascender - m.descender > kGlyphHeight * 64) return false;
    for (char32_t ch : {U'M', U'W', U'0', U'@'}) {
      if (FT_Get_Char_Index(face, ch) == 0) continue;
      if (FT_Load_Char(face, ch, FT_LOAD_TARGET_MONO) != 0) continue;
      if (face->glyph->advance.x > kGlyphWidth * 64 + 16) return false;
    }
    return true;
  };
  // A face that carries its own 8 x 16 bitmap strike is drawn from it: those are the designer's
  // pixels, which no rendering of the outline matches.
  int strike = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    const FT_Bitmap_Size& s = face->available_sizes[i];
    if (s.height == kGlyphHeight && s.width <= kGlyphWidth) strike = i;
  }
  if (strike >= 0 && FT_Select_Size(face, strike) != 0) strike = -1;
  if (strike < 0) {
    FT_F26Dot6 size = kGlyphHeight * 64 * 2;
    while (size > 4 * 64 && !fits(size)) size -= 16;
    fits(size);
  }
  const FT_Size_Metrics& metrics = face->size->metrics;
  const int ascender = static_cast<int>((metrics.ascender + 32) >> 6);
  const int height = static_cast<int>((metrics.ascender - metrics.descender + 32) >> 6);
  int baseline = (kGlyphHeight - height) / 2 + ascender;
  if (strike >= 0) {
    // A strike's glyphs are whole cells; the highest of them stands at the top row.
    baseline = 0;
    for (char32_t ch = 0x21; ch < 0x7F; ++ch) {
      if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
      if (face->glyph->bitmap.rows <= kGlyphHeight)
        baseline = std::max(baseline, face->glyph->bitmap_top);
    }
  }
  Font font;
  for (int code = 1; code < kGlyphCount; ++code) {
    std::vector<char32_t> wanted = {platform::Cp437Glyph(static_cast<uint8_t>(code))};
    if (auto it = Aliases().find(static_cast<uint8_t>(code)); it != Aliases().end()) {
      wanted.insert(wanted.end(), it->second.begin(), it->second.end());
    }
    for (char32_t ch : wanted) {
      if (FT_Get_Char_Index(face, ch) == 0) continue;
      if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
        continue;
      }
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.rows > 0) continue;
      SourceGlyph src{static_cast<int>(bm.width), static_cast<int>(bm.rows), {}};
      const int stride = (src.width + 7) / 8;
      for (int y = 0; y < src.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        src.bits.insert(src.bits.end(), row, row + stride);
      }
      const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
      const int left = slot->bitmap_left + (kGlyphWidth - advance) / 2;
      font.glyphs[static_cast<size_t>(code)] = Place(src, left, baseline - slot->bitmap_top);
      font.present.set(static_cast<size_t>(code));
      break;
    }
  }
  FT_Done_Face(face);
  return font;
}

Font ImportFontFile(const std::filesystem::path& path) {
  std::ifstream probe(path, std::ios::binary);
  if (!probe) throw ImportError(path.string() + ": cannot open");
  probe.close();
  const std::vector<uint8_t> data = ReadFileBytes(path);
  if (data.size() >= 2 && ((data[0] == 0x36 && data[1] == 0x04) ||
                           (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5))) {
    return ImportPsf(data, path.string());
  }
  if (data.size() >= 9 && std::memcmp(data.data(), "STARTFONT", 9) == 0) {
    return ImportBdf(std::string(data.begin(), data.end()), path.string());
  }
  return ImportOutline(path);
}

std::vector<uint8_t> EncodePsf2(const Font& font) {
  std::vector<uint8_t> out;
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out = {0x72, 0xB5, 0x4A, 0x86};
  le32(0);  // version
  le32(32);
  le32(1);  // has a Unicode table
  le32(kGlyphCount);
  le32(kGlyphHeight);
  le32(kGlyphHeight);
  le32(kGlyphWidth);
  const auto bytes = font.Bytes();
  out.insert(out.end(), bytes.begin(), bytes.end());
  for (int code = 0; code < kGlyphCount; ++code) {
    const char32_t ch = platform::Cp437Glyph(static_cast<uint8_t>(code));
    std::string utf8;
    platform::AppendUtf8(utf8, ch);
    out.insert(out.end(), utf8.begin(), utf8.end());
    out.push_back(0xFF);
  }
  return out;
}

}  // namespace qbx
