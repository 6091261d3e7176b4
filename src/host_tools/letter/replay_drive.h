// The drive C: of a replay: a fresh temporary folder holding the program's data file, its song
// and the letter, so that the letter is the first name the file browser lists and nothing of the
// user's folders is ever written. The folder goes with the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/write_protection.h"

namespace host_tools {

// The letter's name on the drive: it sorts before Datafile.qbx and Datamod.QBX.
inline constexpr const char* kDriveLetterName = "A.LTR";
inline constexpr const char* kDataFileName = "Datafile.qbx";
inline constexpr const char* kSongName = "Datamod.QBX";

// Where the Debian package puts the program's data file and songs.
inline constexpr const char* kSystemShippedFolder = "/usr/share/quillbox";

// A file of the program (the data file, the default song) in the current folder, else in the
// folder of this tool, else in the shipped folder of an installed tool (<prefix>/share/quillbox
// beside its bin folder, then /usr/share/quillbox); the name is matched without regard to case.
std::optional<std::filesystem::path> FindProgramFile(const std::string& name);
// The files the program ships in the two folders the tool takes them from, which no output of
// the tool may replace.
platform::WriteProtection ProgramFilesProtection();

class ReplayDrive {
 public:
  ReplayDrive() = default;
  ~ReplayDrive();
  ReplayDrive(const ReplayDrive&) = delete;
  ReplayDrive& operator=(const ReplayDrive&) = delete;

  // Makes the folder; false with the reason in error.
  bool Create(std::string& error);
  const std::filesystem::path& root() const { return root_; }

  bool CopyIn(const std::filesystem::path& from, const std::string& name, std::string& error);
  bool WriteIn(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);

 private:
  std::filesystem::path root_;
};

// The whole of a file, or nullopt when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

}  // namespace host_tools
