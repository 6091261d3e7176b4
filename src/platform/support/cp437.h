// Code page 437, the character set of the PC's fonts, and UTF-8: the one table of what each code
// shows, text to and from Unicode, and UTF-8 both ways. The emulated PC and the asset builder
// both use it; it needs nothing else of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character PC code `code` shows on screen. Codes 1-31 and 127 are the PC's
// pictograms (smileys, suits, arrows, the house), not control characters.
char32_t Cp437Glyph(uint8_t code);
// For the accented letters of code page 437: the plain letter they are built on (for example
// 0x81 'u-diaeresis' -> 'u'); nothing for every other code.
std::optional<uint8_t> Cp437BaseLetter(uint8_t code);

// Text: the CP437 code of a Unicode character, or nothing when CP437 has no such character.
// Control characters below 20h and the rest of ASCII map to themselves.
std::optional<uint8_t> Cp437FromUnicode(char32_t c);
char32_t UnicodeFromCp437(uint8_t code);

// Decodes the UTF-8 character at `at` and moves `at` past it. A malformed or cut-short sequence
// gives U+FFFD (which CP437 lacks) and moves on by one byte. `at` must be inside `text`.
char32_t NextUtf8(std::string_view text, size_t& at);
// Decodes UTF-8 text, character by character as NextUtf8.
std::u32string DecodeUtf8(std::string_view text);
// Appends `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
