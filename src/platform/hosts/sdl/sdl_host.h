// The window backend: the program runs in an SDL2 window, its clock following the wall clock.
#pragma once

#include "platform/hosts/host.h"
#include "platform/machine/machine_config.h"

namespace platform {

// What the user changed in the window by its keys, as it stood at the end.
struct WindowEnd {
  double volumeDb = 0.0;    // Ctrl+F11, Ctrl+F12
  bool fullscreen = false;  // Alt+Enter
};

// Runs program in the window; returns the exit code (the window's close is code 0). end, when
// given, gets the volume and fullscreen the run ended with.
int RunWindow(const MachineConfig& config, ProgramMain program, WindowEnd* end = nullptr);

}  // namespace platform
