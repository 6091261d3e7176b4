// Code page 437: the Unicode character each of the 256 PC character codes shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qbx {

// The Unicode code point drawn for PC character code `code`. Codes 1-31 and 127 are the PC's
// pictograms (smileys, suits, arrows, the house), not control characters.
char32_t Cp437ToUnicode(uint8_t code);

// The PC character code showing `ch`, if code page 437 has one.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

// For the accented letters of code page 437: the plain letter they are built on (for example
// 0x81 'u-diaeresis' -> 'u'); nullopt for every other code.
std::optional<uint8_t> Cp437BaseLetter(uint8_t code);

}  // namespace qbx
