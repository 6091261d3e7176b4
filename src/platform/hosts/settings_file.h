// The settings file: options of the command line kept as "name = value" lines (INI, comments
// after # or ;), read before the command line, which wins; written whole by --write-config, and
// updated at exit with what the user changed in the window.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/hosts/host_options.h"

namespace platform {

struct SettingsLine {
  std::string name;  // an option's name without "--"
  std::string value;
  int line = 0;
};

struct SettingsRead {
  bool found = false;  // the file exists
  std::vector<SettingsLine> lines;
  std::string problem;  // "line N: what is wrong"; empty when every line reads as a setting
};

// Reads the file and checks each line as the command line would take it.
SettingsRead ReadSettings(const std::filesystem::path& path);

// The command line with the settings before its own arguments (args[0] the program's name).
std::vector<std::string> WithSettings(const std::vector<SettingsLine>& lines, int argc,
                                      const char* const* argv);

// What --write-config writes: every setting with its meaning, those in effect set, the others
// as comments.
std::string SettingsText(const std::vector<Setting>& settings);

// Writes text as the file (under a temporary name, then renamed), making its folder.
bool WriteSettingsFile(const std::filesystem::path& path, const std::string& text,
                       std::string& error);

// Sets each name to its value in the file: the last line of that name is replaced, a name
// without a line is added at the end, every other line stays as it was.
bool KeepSettings(const std::filesystem::path& path,
                  const std::vector<std::pair<std::string, std::string>>& values,
                  std::string& error);

}  // namespace platform
