// The playing song, compared by what it is on the drive, not by how it is named.
#include "letters/program_files.h"

#include <string>

namespace letters {

namespace {
std::string PlayingSong;
}  // namespace

void SetPlayingSong(std::string_view path) {
  PlayingSong = path;
}

bool IsPlayingSong(pc::FileHandle file) {
  return !PlayingSong.empty() && pc::DosSameFile(file, PlayingSong);
}

}  // namespace letters
