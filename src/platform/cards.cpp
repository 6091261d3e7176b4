// The sound cards of the machine, as the options ask for them.
#include "platform/machine.h"

namespace platform {

void InstallSoundCards(Machine& machine) {
  // The 8237 with the Sound Blaster, and the GF1, are installed here by their own modules.
  (void)machine;
}

}  // namespace platform
