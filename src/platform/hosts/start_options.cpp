/*
 * Works out the options a run begins with and, from the values it is later given, which settings
 * changed. The command line is parsed alone first, because it can name the settings file, then
 * again with the file's lines in front. PlaceInstalledDrive edits parsed options in place, so it
 * belongs after that reading.
 */
#include "platform/hosts/start_options.h"

#include <cstdio>
#include <system_error>

#include "platform/hosts/install_paths.h"
#include "platform/hosts/settings_file.h"

namespace platform {
namespace fs = std::filesystem;

StartOptions ReadStartOptions(int argc, const char* const* argv) {
  StartOptions start{ParseOptions(argc, argv), {}};
  // A reference, not a copy: after the move below it shows the merged options.
  const ParsedOptions& given = start.options;
  if (!given.error.empty() || given.help) return start;
  // A program run from its build folder keeps no settings unless asked to: a developer's
  // settings must not change the tests' runs.
  if (!given.settingsFile.empty()) {
    start.settingsPath = given.settingsFile;
  } else if (InstalledShippedFolder(ThisExecutable())) {
    start.settingsPath = DefaultSettingsFile();
  }
  if (start.settingsPath.empty()) return start;
  const SettingsRead read = ReadSettings(start.settingsPath);
  std::string problem = read.problem;
  // With no lines read, the first parse stands.
  if (problem.empty() && !read.lines.empty()) {
    ParsedOptions merged = ParseOptions(WithSettings(read.lines, argc, argv));
    if (merged.error.empty()) {
      start.options = std::move(merged);
    } else {
      problem = merged.error;  // each line is right alone, but not with the command line
    }
  }
  start.settingsDamaged = !problem.empty();
  if (!problem.empty())
    std::fprintf(stderr, "quillbox: settings file %s, %s; starting with the defaults\n",
                 start.settingsPath.c_str(), problem.c_str());
  return start;
}

std::string PlaceInstalledDrive(ParsedOptions& options) {
  const auto shipped = InstalledShippedFolder(ThisExecutable());
  if (!shipped) return "";
  // Set before the driveGiven test, so a drive the user chose still gets the shipped files.
  options.config.shippedFiles = shipped->string();
  if (options.driveGiven) return "";
  const fs::path folder = UserDriveFolder();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // This call resets ec, so an error left by is_directory for a missing folder is not reported.
    fs::create_directories(folder, ec);
    if (ec) return "cannot make the folder " + folder.string() + " for drive C:: " + ec.message();
    std::fprintf(stderr, "quillbox: your letters are kept in %s (drive C:)\n", folder.c_str());
  }
  options.config.driveC = folder.string();
  return "";
}

std::vector<std::pair<std::string, std::string>> ChangedSettings(const MachineConfig& started,
                                                                 double volumeDb, bool fullscreen) {
  std::vector<std::pair<std::string, std::string>> changed;
  if (volumeDb != started.volumeDb) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: -6.0 becomes "-6", -3.25 stays
    // "-3.25".
    std::snprintf(text, sizeof text, "%g", volumeDb);
    changed.emplace_back("volume", text);
  }
  if (fullscreen != started.fullscreen)
    changed.emplace_back("fullscreen", fullscreen ? "true" : "false");
  return changed;
}

}  // namespace platform
