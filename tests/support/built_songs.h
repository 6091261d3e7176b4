// The songs the build makes next to the program: the default song and every module in MUSIC,
// each with the source it was built from, for tests that go over all of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

struct BuiltSong {
  std::string name;              // "Datamod", or the module's name in MUSIC ("MORNING")
  std::filesystem::path module;  // the built file
  std::filesystem::path source;  // its song source under assets/song
};

// The default song first, then MUSIC's modules in name order; empty entries never.
std::vector<BuiltSong> BuiltSongs();

// A test parameter's name for gtest: the song's name.
std::string BuiltSongName(const BuiltSong& song);
// How gtest shows the parameter in its messages.
void PrintTo(const BuiltSong& song, std::ostream* out);

std::vector<uint8_t> ReadModuleBytes(const std::filesystem::path& path);
