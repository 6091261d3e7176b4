// The host: options, the machine with its backend, the program's run and its end.
#include "platform/host.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/audio_mixer.h"
#include "platform/dos.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/key_script.h"
#include "platform/host_options.h"
#include "platform/machine.h"
#include "platform/recordings.h"
#include "platform/sdl/sdl_host.h"

namespace platform {

namespace {

int RunHeadless(const MachineConfig& config, ProgramMain program) {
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
  MachineConfig machineConfig = config;
  machineConfig.audioRateHz = 44100;
  Machine machine(machineConfig);
  Recordings recordings(machine);
  // Without an audio file the mix is never made.
  machine.audio().SetListening(!config.audioOut.empty());
  auto owned = std::make_unique<HeadlessBackend>(std::move(script), config.maxFrames);
  HeadlessBackend* backend = owned.get();
  if (!config.audioOut.empty() && !backend->OpenAudioOut(config.audioOut)) {
    std::fprintf(stderr, "quillbox: cannot write %s\n", config.audioOut.c_str());
    return 2;
  }
  machine.SetBackend(std::move(owned));
  MachineScope scope(machine);

  int code = 0;
  bool cutOff = false;
  auto runGuarded = [&](auto&& body) {
    try {
      body();
    } catch (const ProgramExit& e) {
      code = cutOff ? code : e.code;
    } catch (const FrameLimitReached& e) {
      if (!cutOff) {
        std::fflush(stdout);
        std::fprintf(stderr, "quillbox: stopped after %llu frames (--max-frames)\n",
                     static_cast<unsigned long long>(e.frames));
      } else {
        std::fprintf(stderr, "quillbox: the exit handlers did not finish; cut off\n");
      }
      code = 3;
      cutOff = true;
    } catch (const ScriptFailure& e) {
      std::fprintf(stderr, "quillbox: %s: %s\n", config.keysFile.c_str(), e.what());
      code = 2;
      cutOff = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quillbox: internal error: %s\n", e.what());
      code = 1;
      cutOff = true;
    }
  };
  runGuarded([&] { program(); });
  backend->Stop(backend->framesSeen());
  // The exit chain runs at every end, as DOS runs it.
  runGuarded([&] { machine.dos().RunExitChain(); });
  machine.FlushConsole();
  backend->Finish(machine);
  std::fflush(stdout);
  return code;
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
  const ParsedOptions options = ParseOptions(argc, argv);
  if (!options.error.empty()) {
    std::fputs(OptionsMistake(options.error).c_str(), stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(OptionsHelp().c_str(), stdout);
    return 0;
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
  if (options.config.headless) return RunHeadless(options.config, program);
  return RunWindow(options.config, program);
}

}  // namespace platform
