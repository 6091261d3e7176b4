// A headless machine without sound cards, in graphics mode, made once for a fuzz target's runs.
#pragma once

#include "platform/machine/machine.h"
#include "screen/screen.h"

namespace fuzz_support {

inline platform::Machine& GraphicsMachine() {
  static platform::Machine* machine = [] {
    platform::MachineConfig config;
    config.headless = true;
    config.sbModel = platform::SbModel::kNone;
    config.gusModel = platform::GusModel::kNone;
    auto* m = new platform::Machine(config);
    platform::SetCurrentMachine(m);
    screen::ScreenStartUp();
    screen::SetGraphicsMode();
    return m;
  }();
  return *machine;
}

}  // namespace fuzz_support
