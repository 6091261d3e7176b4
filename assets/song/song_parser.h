// Reads a song source: the text form of a song, its instruments, patterns and order list.
//
//   # a comment runs to the end of its line (a # that begins a word)
//   title "Quiet Letters"
//   channels 8        # optional, 4 or 8; 4 when left out
//   instrument 1 "soft pad" tone amp=40 cycle=64 loop=120 chord=8,10,12,15 attack=0.3
//   pattern 0
//     00 | C-1 01 F08 | C-2 02 ... | --- .. ... | --- .. ...
//     16 | G-1 01 ... | ...
//   order 0 0 1
//
// Instrument kinds are tone, chip, kick, noise and silence; `qbx-song --help` lists their
// settings. A row line gives the row (0-63, rising within a pattern) and one cell per channel: a
// note (C-1 ... B-3, or ---), a sample number (01-31, or ..) and an effect (three hex digits, or
// ...). Rows not listed are empty. Only effects both of Quillbox's players treat alike are
// accepted: 1xx, 2xx slides, 9xx sample offset, Bxx position jump, Cxx volume up to 64, D00 pattern
// break, ECx note cut, Fxx speed (01-0F) or tempo (20-FF). A note always comes with its sample
// number.
#pragma once

#include <string>

#include "assets/song/song.h"

namespace qbx::song {

// Throws SongError naming the line of the first mistake.
SongSource ParseSong(const std::string& text);

}  // namespace qbx::song
