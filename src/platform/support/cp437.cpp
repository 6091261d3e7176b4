// Code page 437 and UTF-8.
#include "platform/support/cp437.h"

#include <array>

namespace platform {

namespace {
// What codes 00h-1Fh show.
constexpr std::array<char16_t, 32> kLow = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHouse = 0x2302;  // code 7Fh

// Unicode of codes 80h-FFh.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Plain letter under each accented letter of 80h-A5h (0 where the code is no accented letter).
constexpr std::array<char, 38> kBase = {
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A', 'E', 0,   0,
    'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 0,   0,   0,   0,   0,   'a', 'i', 'o', 'u', 'n', 'N'};
}  // namespace

// The range tests keep each index inside its table: kLow holds 32 entries and kHigh 128, while
// printable ASCII needs no table. Code 03h gives U+2665 from kLow and 80h gives U+00C7 from
// kHigh[0]. Code 0 gives the value 0.
char32_t Cp437Glyph(uint8_t code) {
  if (code < 0x20) return kLow[code];
  if (code < 0x7F) return code;
  if (code == 0x7F) return kHouse;
  return kHigh[code - 0x80];
}

std::optional<uint8_t> Cp437BaseLetter(uint8_t code) {
  // kBase stops at A5h, so the size test must come before the lookup. Code 81h reads entry 1, 'u';
  // code 9Bh reads entry 27, which is 0, and gives nothing.
  if (code < 0x80 || code >= 0x80 + kBase.size() || kBase[code - 0x80] == 0) return std::nullopt;
  return static_cast<uint8_t>(kBase[code - 0x80]);
}

// Searches only kHigh, so the pictograms and the house that Cp437Glyph shows for low codes have no
// way back here. U+00E9 is found at index 2 and gives 82h.
std::optional<uint8_t> Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

// Unlike Cp437Glyph, this treats codes below 80h as text: 0Ah stays a line feed and 7Fh does not
// become the house. That makes it the inverse of Cp437FromUnicode.
char32_t UnicodeFromCp437(uint8_t code) {
  return code < 0x80 ? code : kHigh[code - 0x80];
}

char32_t NextUtf8(std::string_view text, size_t& at) {
  const auto b = static_cast<uint8_t>(text[at]);
  // The top bits of the first byte tell how many bytes follow: 110 means one, 1110 two, 11110
  // three. A continuation byte in first place, or F8h and above, gives -1.
  const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // at + extra is the index of the last byte needed, so it must lie below the size.
  if (extra < 0 || (extra > 0 && at + extra >= text.size())) {
    ++at;
    return 0xFFFD;
  }
  // The mask drops the length bits and keeps 5, 4 or 3 bits for 1, 2 or 3 following bytes. For C3h
  // A9h, C3h leaves 3, and (3 << 6) | 29h makes U+00E9.
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    const auto cont = static_cast<uint8_t>(text[at + k]);
    if ((cont & 0xC0) != 0x80) {
      // Only the first byte is given up, so the byte that broke the sequence is decoded afresh:
      // C3h 41h gives U+FFFD and then 'A'.
      ++at;
      return 0xFFFD;
    }
    c = (c << 6) | (cont & 0x3F);
  }
  at += extra + 1;
  return c;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // NextUtf8 moves `at` forward even on malformed input, so the loop ends.
  size_t at = 0;
  while (at < text.size()) out.push_back(NextUtf8(text, at));
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Four bits go in the first byte and six in each of the other two: U+20A7 becomes E2h 82h A7h.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace platform
