/*
 * Works out folders from the environment, the user's passwd entry, user-dirs.dirs and the place of
 * the program. The data file decides whether a program counts as installed: it must lie in
 * share/quillbox and not beside the program. The user's folders are only named here, not created,
 * and each has a fallback when its variable or file is missing.
 */
#include "platform/hosts/install_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFile = "Datafile.qbx";

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A variable's value, or nullopt when it is unset or empty (as the XDG rules read them).
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

fs::path HomeFolder() {
  if (auto home = Variable("HOME")) return *home;
  const passwd* user = ::getpwuid(::getuid());
  return user != nullptr && user->pw_dir != nullptr ? fs::path(user->pw_dir) : fs::path("/");
}

fs::path ConfigHome() {
  // A relative path here is passed over as if the variable were unset.
  auto config = Variable("XDG_CONFIG_HOME");
  if (config && fs::path(*config).is_absolute()) return *config;
  return HomeFolder() / ".config";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path" in user-dirs.dirs; nullopt when
// the file or the line is missing or the folder is the home folder itself (none configured).
std::optional<fs::path> DocumentsFolder() {
  std::ifstream in(ConfigHome() / "user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    // The length test keeps out a line that is just the key, whose own last quote would pass as
    // the closing one and make the length below wrap around.
    if (!line.starts_with(key) || !line.ends_with("\"") || line.size() <= key.size()) continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    fs::path folder;
    if (value.starts_with("$HOME")) {
      // relative_path() drops the slash after $HOME, because joining an absolute path would
      // discard the home folder. With HOME=/home/me, "$HOME/Documents" gives /home/me/Documents.
      folder = HomeFolder() / fs::path(value.substr(5)).relative_path();
    } else if (value.starts_with("/")) {
      folder = value;
    } else {
      continue;
    }
    if (folder.lexically_normal() == HomeFolder().lexically_normal()) return std::nullopt;
    return folder;
  }
  return std::nullopt;
}

}  // namespace

fs::path ThisExecutable() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

std::optional<fs::path> ShippedFolderOf(const fs::path& executable) {
  if (executable.empty()) return std::nullopt;
  // For /usr/bin/quillbox this is /usr/share/quillbox.
  const fs::path folder = executable.parent_path().parent_path() / "share" / "quillbox";
  if (!IsFile(folder / kDataFile)) return std::nullopt;
  return folder;
}

std::optional<fs::path> InstalledShippedFolder(const fs::path& executable) {
  if (executable.empty() || IsFile(executable.parent_path() / kDataFile)) return std::nullopt;
  return ShippedFolderOf(executable);
}

fs::path UserDriveFolder() {
  return DocumentsFolder().value_or(HomeFolder()) / "Quillbox";
}

fs::path DefaultSettingsFile() {
  return ConfigHome() / "quillbox" / "quillbox.ini";
}

}  // namespace platform
