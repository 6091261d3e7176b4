// The host: options, the machine with its backend, the program's run and its end.
#include "platform/hosts/host.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/audio/wav_writer.h"
#include "platform/devices/video.h"
#include "platform/dos/write_protection.h"
#include "platform/hosts/headless/headless_run.h"
#include "platform/hosts/headless/key_script.h"
#include "platform/hosts/host_options.h"
#include "platform/hosts/output_file.h"
#include "platform/hosts/sdl/sdl_host.h"
#include "platform/hosts/settings_file.h"
#include "platform/hosts/start_options.h"

namespace platform {

namespace {

// The mixed WAV of a headless run: 44,100 frames a second of 16-bit stereo.
constexpr double kAudioOutBytesPerSecond = 44100.0 * 4;

// The files the program ships, on the drive and in its shipped folder: no output replaces them.
WriteProtection ShippedFiles(const MachineConfig& config) {
  WriteProtection shipped = WriteProtection::ShippedIn(config.driveC);
  if (!config.shippedFiles.empty()) shipped.Protect(config.shippedFiles);
  return shipped;
}

// Why a shot or a dump of the script may not be written where it says, or "" when it may: not
// over a read-only file, a file the program ships, the key script or another output of the run.
std::string ScriptOutputsProblem(const std::vector<ScriptCommand>& script,
                                 const MachineConfig& config) {
  const WriteProtection shipped = ShippedFiles(config);
  for (const ScriptCommand& cmd : script) {
    if (cmd.kind != ScriptCommand::Kind::kShot && cmd.kind != ScriptCommand::Kind::kDump) continue;
    const std::string where = "line " + std::to_string(cmd.line) + ": " + cmd.path;
    struct stat info {};
    if (::stat(cmd.path.c_str(), &info) == 0 && IsReadOnlyMode(info.st_mode))
      return where + " is read-only";
    if (shipped.Refuses(std::filesystem::path(cmd.path)))
      return where + " would overwrite a file of the program";
    if (SamePath(cmd.path, config.keysFile)) return where + " would overwrite the key script";
    for (const std::string* out : {&config.audioOut, &config.sbOut, &config.gusOut, &config.ioLog})
      if (!out->empty() && SamePath(cmd.path, *out)) return where + " is an output of the run too";
  }
  return "";
}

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
  if (const std::string problem = ScriptOutputsProblem(script, config); !problem.empty()) {
    std::fprintf(stderr, "quillbox: %s: %s\n", config.keysFile.c_str(), problem.c_str());
    return 2;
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
  // Written over, a damaged file would lose the lines its user meant.
  if (start.settingsDamaged) {
    std::fprintf(stderr, "quillbox: mend or remove %s before --write-config\n",
                 start.settingsPath.c_str());
    return 1;
  }
  std::string error;
  if (!WriteSettingsFile(start.settingsPath, SettingsText(start.options.settings), error)) {
    std::fprintf(stderr, "quillbox: %s\n", error.c_str());
    return 1;
  }
  std::printf("quillbox: settings written to %s\n", start.settingsPath.c_str());
  return 0;
}

// Why the run's outputs cannot be written as named, or "" when they can: each must be a file
// that may be written, none may be another output, the key script or a file the program ships,
// and a mixed WAV bounded by --max-frames must fit in a WAV file.
std::string OutputsProblem(const MachineConfig& config) {
  const struct {
    const char* option;
    const std::string& path;
  } outputs[] = {{"--audio-out", config.audioOut},
                 {"--sb-out", config.sbOut},
                 {"--gus-out", config.gusOut},
                 {"--io-log", config.ioLog}};
  const WriteProtection shipped = ShippedFiles(config);
  std::string why;
  for (size_t i = 0; i < std::size(outputs); ++i) {
    const std::string& path = outputs[i].path;
    if (path.empty()) continue;
    if (!OutputFile(path).Check(why)) return "cannot write " + path + ": " + why;
    if (!config.keysFile.empty() && SamePath(path, config.keysFile))
      return std::string(outputs[i].option) + " " + path + " would overwrite the key script";
    if (shipped.Refuses(std::filesystem::path(path)))
      return std::string(outputs[i].option) + " " + path + " would overwrite a file of the program";
    for (size_t j = 0; j < i; ++j)
      if (!outputs[j].path.empty() && SamePath(path, outputs[j].path))
        return path + " is named twice (" + outputs[j].option + " and " + outputs[i].option + ")";
  }
  if (!config.audioOut.empty() && config.maxFrames &&
      static_cast<double>(*config.maxFrames) / kRefreshHz * kAudioOutBytesPerSecond >
          static_cast<double>(WavWriter::kMaxDataBytes))
    return "--audio-out " + config.audioOut + ": " + std::to_string(*config.maxFrames) +
           " frames of sound would pass the 4 GB a WAV file can hold";
  return "";
}

}  // namespace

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
  // Every output is checked before anything runs or is written.
  if (const std::string problem = OutputsProblem(options.config); !problem.empty()) {
    std::fprintf(stderr, "quillbox: %s\n", problem.c_str());
    return 2;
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
