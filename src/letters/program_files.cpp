// The program's own files, compared by what they are on the drive, not by how they are named.
#include "letters/program_files.h"

#include <string>

namespace letters {

namespace {
// The names under which the shell opens them, relative to the drive's root.
constexpr std::string_view kDataFile = "Datafile.qbx";
constexpr std::string_view kDefaultSong = "Datamod.QBX";
std::string PlayingSong;
}  // namespace

void SetPlayingSong(std::string_view path) {
  PlayingSong = path;
}

bool IsProgramFile(pc::FileHandle file) {
  return pc::DosSameFile(file, kDataFile) || pc::DosSameFile(file, kDefaultSong) ||
         (!PlayingSong.empty() && pc::DosSameFile(file, PlayingSong));
}

}  // namespace letters
