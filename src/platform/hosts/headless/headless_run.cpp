// A headless run: the machine with its headless backend, the program, the exit chain and the end
// of the audio file, with the watcher's frames and the exit codes of `quillbox --headless`.
#include "platform/hosts/headless/headless_run.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/audio/audio_mixer.h"
#include "platform/dos/dos.h"
#include "platform/hosts/headless/headless_backend.h"
#include "platform/hosts/recordings.h"
#include "platform/machine/machine.h"

namespace platform {

int RunHeadless(const MachineConfig& config, std::vector<ScriptCommand> script,
                const HeadlessWatch& watch, ProgramMain program) {
  const auto wallStart = std::chrono::steady_clock::now();
  MachineConfig machineConfig = config;
  machineConfig.headless = true;
  machineConfig.audioRateHz = 44100;
  Machine machine(machineConfig);
  Recordings recordings(machine);
  // Without an audio file the mix is never made.
  machine.audio().SetListening(!config.audioOut.empty() || watch.onAudio);
  auto owned = std::make_unique<HeadlessBackend>(std::move(script), config.maxFrames);
  HeadlessBackend* backend = owned.get();
  backend->Watch(watch);
  const char* name = watch.name.c_str();
  const char* shownAudioOut =
      watch.audioOutName.empty() ? config.audioOut.c_str() : watch.audioOutName.c_str();
  if (!config.audioOut.empty() && !backend->OpenAudioOut(config.audioOut)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", name, shownAudioOut,
                 backend->audioOutError().c_str());
    return 2;
  }
  if (!recordings.opened()) return 2;
  machine.SetBackend(std::move(owned));
  MachineScope scope(machine);

  int code = 0;
  bool cutOff = false;
  auto runGuarded = [&](auto&& body) {
    try {
      body();
    } catch (const ProgramExit& e) {
      code = cutOff ? code : e.code;
    } catch (const WatchEnded&) {
      code = 0;
      cutOff = true;
    } catch (const AudioOutFailed&) {
      // Said below, once the file is given up.
      cutOff = true;
    } catch (const FrameLimitReached& e) {
      if (!cutOff) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: stopped after %llu frames (--max-frames)\n", name,
                     static_cast<unsigned long long>(e.frames));
      } else {
        std::fprintf(stderr, "%s: the exit handlers did not finish; cut off\n", name);
      }
      code = 3;
      cutOff = true;
    } catch (const ScriptFailure& e) {
      std::fprintf(stderr, "%s: %s: %s\n", name, config.keysFile.c_str(), e.what());
      code = 2;
      cutOff = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: internal error: %s\n", name, e.what());
      code = 1;
      cutOff = true;
    }
  };
  runGuarded([&] { program(); });
  backend->Stop(backend->framesSeen());
  // The exit chain runs at every end, as DOS runs it.
  runGuarded([&] { machine.dos().RunExitChain(); });
  machine.FlushConsole();
  // A recording that could not be written is a failed run, whatever the program did.
  if (!backend->Finish(machine)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", name, shownAudioOut,
                 backend->audioOutError().c_str());
    code = 1;
  }
  if (!recordings.End(name)) code = 1;
  std::fflush(stdout);
  if (config.stats) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double virtualSeconds = SecondsFromTicks(machine.Now());
    std::fprintf(stderr, "%s: stats: frames %llu, virtual %.2f s, wall %.2f s (%.1fx real time)\n",
                 name, static_cast<unsigned long long>(backend->framesSeen()), virtualSeconds, wall,
                 wall > 0 ? virtualSeconds / wall : 0.0);
  }
  return code;
}

}  // namespace platform
