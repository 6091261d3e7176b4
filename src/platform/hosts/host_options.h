// The command line of Quillbox, read into a MachineConfig; a settings file's lines are read as
// options too (settings_file.h).
#pragma once

#include <string>
#include <vector>

#include "platform/machine/machine_config.h"

namespace platform {

// An option a settings file may hold, as one parse gave it (--write-config writes them).
struct Setting {
  std::string name;  // without its leading "--"
  std::string description;
  std::string group;
  std::vector<std::string> values;  // as given, in order; empty when not given
  bool flag = false;                // a switch: "true" or "false"
  bool written = false;             // --write-config writes it (not a headless run's own)
};

struct ParsedOptions {
  MachineConfig config;
  bool help = false;
  std::string error;           // empty when every option was understood
  bool driveGiven = false;     // --drive-c was given
  std::string settingsFile;    // --config FILE
  bool writeSettings = false;  // --write-config
  std::vector<Setting> settings;
};

ParsedOptions ParseOptions(int argc, const char* const* argv);
ParsedOptions ParseOptions(const std::vector<std::string>& args);  // args[0] is the program
// Whether an option of that name (without "--") may be kept in a settings file: any but
// help, config and write-config.
bool IsSetting(const std::string& name);
// The option summary printed by --help, and what a bad option prints (error is ParsedOptions').
std::string OptionsHelp();
std::string OptionsMistake(const std::string& error);

}  // namespace platform
