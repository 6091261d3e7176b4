#include "tests/support/built_songs.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

std::vector<BuiltSong> BuiltSongs() {
  const std::filesystem::path build(QUILLBOX_BINARY_DIR);
  const std::filesystem::path sources = std::filesystem::path(QUILLBOX_SOURCE_DIR) / "assets/song";
  std::vector<BuiltSong> songs = {{"Datamod", build / "Datamod.QBX", sources / "datamod.song"}};
  std::vector<BuiltSong> shelf;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(build / "MUSIC", error)) {
    if (entry.path().extension() != ".MOD") continue;
    std::string stem = entry.path().stem().string();
    std::string lower = stem;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    shelf.push_back({stem, entry.path(), sources / (lower + ".song")});
  }
  std::sort(shelf.begin(), shelf.end(),
            [](const BuiltSong& a, const BuiltSong& b) { return a.name < b.name; });
  songs.insert(songs.end(), shelf.begin(), shelf.end());
  return songs;
}

std::string BuiltSongName(const BuiltSong& song) {
  std::string name = song.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

void PrintTo(const BuiltSong& song, std::ostream* out) {
  *out << song.module.string();
}

std::vector<uint8_t> ReadModuleBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
