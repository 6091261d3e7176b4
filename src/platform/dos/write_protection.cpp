/*
 * Gathers the device and inode pairs of protected files into a set, and refuses a write when a
 * file's pair is in it or its mode lacks the owner's write bit.
 */
#include "platform/dos/write_protection.h"

#include <system_error>

namespace platform {
namespace fs = std::filesystem;

WriteProtection WriteProtection::ShippedIn(const fs::path& driveRoot) {
  WriteProtection shipped;
  for (const std::string_view name : kShippedFiles) shipped.Protect(driveRoot / name);
  return shipped;
}

void WriteProtection::Protect(const fs::path& host) {
  struct stat info {};
  if (::stat(host.c_str(), &info) != 0) return;
  if (S_ISREG(info.st_mode)) {
    files_.emplace(info.st_dev, info.st_ino);
    return;
  }
  if (!S_ISDIR(info.st_mode)) return;
  std::error_code ec;
  // Bounded as a shipped folder is: links are not followed into other folders.
  for (auto it = fs::recursive_directory_iterator(host, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    struct stat entry {};
    // stat follows links, so a link to a file records its target; hard links to one file share a
    // single pair.
    if (::stat(it->path().c_str(), &entry) == 0 && S_ISREG(entry.st_mode))
      files_.emplace(entry.st_dev, entry.st_ino);
  }
}

void WriteProtection::Add(const WriteProtection& other) {
  files_.insert(other.files_.begin(), other.files_.end());
}

bool WriteProtection::Refuses(const struct stat& info) const {
  // Mode 0444 is refused at once (0444 & 0200 is 0); 0644 passes that test and is refused only if
  // listed.
  return IsReadOnlyMode(info.st_mode) || files_.contains({info.st_dev, info.st_ino});
}

bool WriteProtection::Refuses(const fs::path& host) const {
  struct stat info {};
  return ::stat(host.c_str(), &info) == 0 && Refuses(info);
}

}  // namespace platform
