// A run of the program on the browser host: the machine in virtual time with the browser's
// backend, the page told of every frame (browser_backend.h). In the browser the page's bridge
// (browser_bridge.cpp) is the page; in tests any BrowserPage is.
#pragma once

#include <vector>

#include "platform/hosts/browser/browser_backend.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine_config.h"

namespace platform {

// The run's backend while RunBrowser runs (the bridge's exports reach its pictures), or null.
BrowserBackend* RunningBrowserBackend();

// Runs program on a machine built from config (virtual time, the mix at 44,100 Hz always made),
// with the key script's keys. Returns the program's exit code, 1 after an internal error.
int RunBrowser(const MachineConfig& config, std::vector<ScriptCommand> script, BrowserPage& page,
               ProgramMain program);

}  // namespace platform
