// The program's own files, which the letter appender never writes into: the data file its fonts
// and pictures come from, its default song, and the song that is playing.
#pragma once

#include <string_view>

#include "platform/pc.h"

namespace letters {

// Told by the music chooser after each change: the path of the song now playing, or "" when
// none plays.
void SetPlayingSong(std::string_view path);

// Whether the open file is one of the program's own files, opened under whatever name, alias
// or link.
bool IsProgramFile(pc::FileHandle file);

}  // namespace letters
