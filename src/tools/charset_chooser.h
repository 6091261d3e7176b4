// The charset chooser's moves over its two columns of ten font names (ChooseCharset itself is
// declared with the other menu tools in tools.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace tools {

// The selection (1-20) after the key with scan code scan: Down and Up walk the names in reading
// order, Left and Right jump between the columns on the same row; other keys change nothing.
int NextCharsetSelection(int selection, uint8_t scan);

// The name the chooser shows for selection 1-20 (font number selection - 1); empty otherwise.
std::string_view CharsetName(int selection);

}  // namespace tools
