// The program's own files, compared by what they are on the drive, not by how they are named.
#include "letters/program_files.h"

#include <string>

#include "platform/pc.h"

namespace {
// The names under which the shell opens them, relative to the drive's root.
constexpr std::string_view kDataFile = "Datafile.qbx";
constexpr std::string_view kDefaultSong = "Datamod.QBX";
std::string PlayingSong;
}  // namespace

void SetPlayingSong(std::string_view path) {
  PlayingSong = path;
}

bool IsProgramFile(std::string_view path) {
  return pc::DosSameFile(path, kDataFile) || pc::DosSameFile(path, kDefaultSong) ||
         (!PlayingSong.empty() && pc::DosSameFile(path, PlayingSong));
}
