// Stand-ins until the letter screens land: each returns at once.
#include "letters/file_browser.h"
#include "letters/letters.h"

std::string BrowseFiles(std::string_view) { return std::string(kEscapePressed); }
void ComposeLetter() {}
void ReadLetter() {}
void AppendLetter() {}
