// Where an installed Quillbox keeps its files: the shipped data file and songs in
// <prefix>/share/quillbox beside the program's bin folder, the user's drive folder in the
// documents folder, and the settings file. A program run from its build folder, which holds the
// data file beside it, is not installed.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The path of the running program (/proc/self/exe); empty when it cannot be told.
std::filesystem::path ThisExecutable();

// <prefix>/share/quillbox when executable lies in <prefix>/bin (or any folder beside share)
// and that folder holds the data file; nullopt otherwise.
std::optional<std::filesystem::path> ShippedFolderOf(const std::filesystem::path& executable);

// The shipped folder when the program at executable runs installed: it has one, and its own
// folder holds no data file (a build folder's program has its files beside it).
std::optional<std::filesystem::path> InstalledShippedFolder(
    const std::filesystem::path& executable);

// The folder an installed program mounts as drive C:: "Quillbox" in the documents folder that
// user-dirs.dirs names (XDG_DOCUMENTS_DIR, as xdg-user-dir reads it), else in the home folder.
std::filesystem::path UserDriveFolder();

// $XDG_CONFIG_HOME/quillbox/quillbox.ini, else ~/.config/quillbox/quillbox.ini.
std::filesystem::path DefaultSettingsFile();

}  // namespace platform
