// The song that is playing, which the letter appender never writes into. (The files the program
// ships, its data file and songs among them, no open for writing reaches at all.)
#pragma once

#include <string_view>

#include "platform/pc.h"

namespace letters {

// Told by the music chooser after each change: the path of the song now playing, or "" when
// none plays.
void SetPlayingSong(std::string_view path);

// Whether the open file is the song that is playing, opened under whatever name, alias or link.
bool IsPlayingSong(pc::FileHandle file);

}  // namespace letters
