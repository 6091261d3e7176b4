// The long-lived resources and the menu state the shell owns; the resources it lends to the other
// subsystems are in shared_resources.h.
#pragma once

#include <cstdint>

#include "shell/shared_resources.h"

namespace shell {

// The menu: the highlighted entry (1-7), the flag set by "Exit program", and the key event the
// last PollKey of a shell loop gave.
extern uint8_t MenuSelection;
extern bool QuitRequested;
extern uint8_t KeyScan;
extern uint8_t KeyChar;

}  // namespace shell
