// The host: options, the machine with its backend, the program's run and its end.
#include "platform/hosts/host.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hosts/headless/headless_run.h"
#include "platform/hosts/headless/key_script.h"
#include "platform/hosts/host_options.h"
#include "platform/hosts/sdl/sdl_host.h"
#include "platform/hosts/settings_file.h"
#include "platform/hosts/start_options.h"

namespace platform {

namespace {

// The key script named by the options, then the run.
int RunHeadlessScript(const MachineConfig& config, ProgramMain program) {
  std::vector<ScriptCommand> script;
  if (!config.keysFile.empty()) {
    std::ifstream in(config.keysFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "quillbox: cannot read the key script %s\n", config.keysFile.c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    ParsedScript parsed = ParseKeyScript(text.str());
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "quillbox: %s: %s\n", config.keysFile.c_str(), parsed.error.c_str());
      return 2;
    }
    script = std::move(parsed.commands);
  }
  return RunHeadless(config, std::move(script), HeadlessWatch{}, program);
}

// --write-config: the settings in effect, commented, to the settings file.
int WriteSettings(const StartOptions& start) {
  if (start.settingsPath.empty()) {
    std::fputs(OptionsMistake("--write-config needs --config FILE: only an installed Quillbox "
                              "keeps ~/.config/quillbox/quillbox.ini")
                   .c_str(),
               stderr);
    return 2;
  }
  std::string error;
  if (!WriteSettingsFile(start.settingsPath, SettingsText(start.options.settings), error)) {
    std::fprintf(stderr, "quillbox: %s\n", error.c_str());
    return 1;
  }
  std::printf("quillbox: settings written to %s\n", start.settingsPath.c_str());
  return 0;
}

}  // namespace

// Why a file cannot be written at path, or "" when it can; nothing is created to find out.
std::string OutputPathProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(path);
  if (fs::is_directory(file, ec)) return "it is a folder";
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) return "there is no folder " + folder.string();
  if (fs::exists(file, ec)) {
    if (::access(file.c_str(), W_OK) != 0) return "the file may not be written";
  } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "the folder " + folder.string() + " may not be written";
  }
  return "";
}

int RunHost(int argc, char** argv, ProgramMain program) {
  StartOptions start = ReadStartOptions(argc, argv);
  ParsedOptions& options = start.options;
  if (!options.error.empty()) {
    std::fputs(OptionsMistake(options.error).c_str(), stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(OptionsHelp().c_str(), stdout);
    return 0;
  }
  if (options.writeSettings) return WriteSettings(start);
  if (const std::string problem = PlaceInstalledDrive(options); !problem.empty()) {
    std::fprintf(stderr, "quillbox: %s\n", problem.c_str());
    return 1;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.config.driveC, ec)) {
    std::fprintf(stderr, "quillbox: --drive-c %s is not a folder\n", options.config.driveC.c_str());
    return 2;
  }
  // The recordings' files are checked alike before anything runs or is written.
  for (const std::string* out :
       {&options.config.audioOut, &options.config.sbOut, &options.config.gusOut}) {
    if (out->empty()) continue;
    const std::string problem = OutputPathProblem(*out);
    if (!problem.empty()) {
      std::fprintf(stderr, "quillbox: cannot write %s: %s\n", out->c_str(), problem.c_str());
      return 2;
    }
  }
  if (!options.config.ioLog.empty()) {
    std::FILE* log = std::fopen(options.config.ioLog.c_str(), "w");
    if (!log) {
      std::fprintf(stderr, "quillbox: cannot write %s\n", options.config.ioLog.c_str());
      return 2;
    }
    std::fclose(log);
  }
  if (options.config.headless) return RunHeadlessScript(options.config, program);
  WindowEnd end;
  const int code = RunWindow(options.config, program, &end);
  const auto changed = ChangedSettings(options.config, end.volumeDb, end.fullscreen);
  std::string error;
  if (!start.settingsPath.empty() && !changed.empty() &&
      !KeepSettings(start.settingsPath, changed, error))
    std::fprintf(stderr, "quillbox: the settings were not kept: %s\n", error.c_str());
  return code;
}

}  // namespace platform
