// The shell's menu state.
#include "shell/shell_state.h"

namespace shell {

uint8_t MenuSelection = 0;
bool QuitRequested = false;
uint8_t KeyScan = 0;
uint8_t KeyChar = 0;

}  // namespace shell
