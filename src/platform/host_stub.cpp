// Temporary: the host arrives with the machine core.
#include "platform/host.h"

namespace platform {
int RunHost(int, char**, ProgramMain program) {
  program();
  return 0;
}
}  // namespace platform
