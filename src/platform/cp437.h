// Code page 437, the character set of the PC's fonts: Unicode to CP437 and back, and UTF-8
// decoding for typed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The CP437 code of a Unicode character, or nothing when CP437 has no such character. Control
// characters below 20h map to themselves.
std::optional<uint8_t> Cp437FromUnicode(char32_t c);
char32_t UnicodeFromCp437(uint8_t code);
// Decodes UTF-8; a malformed sequence becomes U+FFFD (which CP437 lacks) and decoding goes on.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace platform
