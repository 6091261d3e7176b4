// Feeds arbitrary text to qbx-song's source reader: it must give a song or throw SongError,
// never read outside its input. A song it accepts must encode to a module of the size its
// patterns and empty samples add up to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/song/mod_writer.h"
#include "assets/song/song_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto song = qbx::song::ParseSong(std::string(data, data + size));
    // Synthesis is left out (it is slow and takes no outside bytes); empty samples stand in.
    const auto mod = qbx::song::EncodeMod(song, {});
    const size_t pattern_bytes = 256 * static_cast<size_t>(song.channels);
    if (mod.size() != 1084 + song.patterns.size() * pattern_bytes) std::abort();
  } catch (const qbx::song::SongError&) {
  }
  return 0;
}
