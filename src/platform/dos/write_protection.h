// The files of the drive that nothing writes, whoever runs the program (root included): a file
// with DOS's read-only attribute (no write bit in its host mode, attribute 01h), and every file
// the program ships (its data file, its default song, the songs of MUSIC, and whatever else is
// laid onto the drive read-only). The DOS layer refuses to open them for writing (access denied),
// and the hosts and tools refuse them as outputs. Shipped files are known by what they are
// (device and inode), so no name, alias or link reaches them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <utility>

namespace platform {

// The read-only attribute as DOS shows it for a host file of this mode.
inline bool IsReadOnlyMode(mode_t mode) {
  return (mode & S_IWUSR) == 0;
}

// The names, in the drive's root, of what the program ships there; a folder stands for every file
// in it and in its subfolders.
inline constexpr std::string_view kShippedFiles[] = {"Datafile.qbx", "Datamod.QBX", "MUSIC"};

class WriteProtection {
 public:
  // The shipped files found in a drive's root folder (a name that is missing there is skipped).
  static WriteProtection ShippedIn(const std::filesystem::path& driveRoot);

  // Protects the file at host, or every file under the folder at host, as they are now.
  void Protect(const std::filesystem::path& host);
  // Protects what another rule protects.
  void Add(const WriteProtection& other);

  // Whether a file of this identity and mode may not be written.
  bool Refuses(const struct stat& info) const;
  // Whether the host file may not be written; a name where no file is may be (a new file).
  bool Refuses(const std::filesystem::path& host) const;

 private:
  std::set<std::pair<dev_t, ino_t>> files_;
};

}  // namespace platform
