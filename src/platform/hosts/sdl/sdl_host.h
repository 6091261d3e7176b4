// The window backend: the program runs in an SDL2 window, its clock following the wall clock.
#pragma once

#include "platform/hosts/host.h"
#include "platform/machine/machine_config.h"

namespace platform {

// Runs program in the window; returns the exit code (the window's close is code 0).
int RunWindow(const MachineConfig& config, ProgramMain program);

}  // namespace platform
