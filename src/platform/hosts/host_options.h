// The command line of Quillbox, read into a MachineConfig.
#pragma once

#include <string>

#include "platform/machine/machine_config.h"

namespace platform {

struct ParsedOptions {
  MachineConfig config;
  bool help = false;
  std::string error;  // empty when every option was understood
};

ParsedOptions ParseOptions(int argc, const char* const* argv);
// The option summary printed by --help, and what a bad option prints (error is ParsedOptions').
std::string OptionsHelp();
std::string OptionsMistake(const std::string& error);

}  // namespace platform
