// The browser host's run: the machine, its backend, the program and its exit chain.
#include "platform/hosts/browser/browser_run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace platform {

namespace {
BrowserBackend* g_running = nullptr;

// DOS-Shell in the page: there is no command interpreter to start, so the program is told so on
// its text screen, in the console's own words, and goes back once a key is pressed.
int NoShellInThePage(const std::string&, const std::vector<std::string>&) {
  pc::ConsoleWriteLine("There is no DOS shell in the browser: Quillbox runs in a web page here.");
  pc::ConsoleWriteLine("Press any key to return to Quillbox.");
  while (!pc::BiosKeyWaiting()) pc::Idle();
  pc::BiosReadKey();
  return 0;
}

// A run's exception as its exit code.
template <class Body>
int Guarded(Body&& body) {
  try {
    body();
    return 0;
  } catch (const ProgramExit& e) {
    return e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillbox: internal error: %s\n", e.what());
    return 1;
  }
}
}  // namespace

BrowserBackend* RunningBrowserBackend() {
  return g_running;
}

int RunBrowser(const MachineConfig& config, std::vector<ScriptCommand> script, BrowserPage& page,
               ProgramMain program) {
  MachineConfig machineConfig = config;
  machineConfig.headless = true;
  machineConfig.audioRateHz = 44100;
  Machine machine(machineConfig);
  machine.audio().SetListening(true);
  auto owned = std::make_unique<BrowserBackend>(std::move(script), page);
  g_running = owned.get();
  machine.SetBackend(std::move(owned));
  machine.dos().SetExecRunner(NoShellInThePage);
  MachineScope scope(machine);
  int code = Guarded([&] { program(); });
  const int exitCode = Guarded([&] { machine.dos().RunExitChain(); });
  if (code == 0) code = exitCode;
  machine.FlushConsole();
  page.OnEnded(code, machine);
  g_running = nullptr;
  return code;
}

}  // namespace platform
