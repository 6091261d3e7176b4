// The options of one start of the program: the settings file's (an installed program's
// ~/.config/quillbox/quillbox.ini, or --config FILE), then the command line's, which win; and
// the drive of an installed program: the user's own folder over the shipped files.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/hosts/host_options.h"

namespace platform {

struct StartOptions {
  ParsedOptions options;
  std::filesystem::path settingsPath;  // where settings are read and kept; empty: nowhere
  bool settingsDamaged = false;        // the file was found but not taken (already told)
};

// Reads the command line, and the settings file before it when there is one. A settings file
// that cannot be used is named on stderr with its line, and the command line alone is taken.
StartOptions ReadStartOptions(int argc, const char* const* argv);

// For an installed program: the shipped files beneath drive C:, and without --drive-c the
// user's folder as the drive, made at the first start. "" or what went wrong.
std::string PlaceInstalledDrive(ParsedOptions& options);

// The settings a window run changed, as the settings file keeps them (nothing when unchanged).
std::vector<std::pair<std::string, std::string>> ChangedSettings(const MachineConfig& started,
                                                                 double volumeDb, bool fullscreen);

}  // namespace platform
