// The one file picker: pages of 60 names, directories entered with Enter.
#pragma once

#include <string>
#include <string_view>

namespace letters {

// What BrowseFiles returns when the user pressed Esc.
inline constexpr std::string_view kEscapePressed = "Er is escape gedrukt";

// mask "*" lists every ordinary file and directory; "mod" only directories and MOD files.
// Returns the chosen file's full path (at most 79 characters) or kEscapePressed.
std::string BrowseFiles(std::string_view mask);

}  // namespace letters
